// A fuzz target for the host's drives over hostile disk images: the input is written to a
// file, opened as a drive, asked for its space and read at a spread of sectors into small
// and large buffers. A read must never write a byte at or past the buffer size it is given,
// and the drive-space result must be one that a real boot sector can give.
//
// Not part of the normal build or test run; README.md beside it says how to build and run it.
// With ZONPEL_FUZZ_BASE naming an image (say tests/fixtures/floppy144.d88), each input is
// laid over the start of that image instead, so that its headers are mutated while the rest
// of a whole disk stays behind them.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/drives.h"

namespace {

constexpr size_t kBufferSize = 2048;
constexpr size_t kCanary = 256;
constexpr uint8_t kCanaryByte = 0xA5;

std::string ImagePath() {
  static std::string path = [] {
    char pattern[] = "/tmp/zonpel-fuzz-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd < 0) abort();
    close(fd);
    return std::string(pattern);
  }();
  return path;
}

// The image that inputs are laid over, empty when they are whole images.
const std::vector<uint8_t>& BaseImage() {
  static std::vector<uint8_t> base = [] {
    std::vector<uint8_t> bytes;
    const char* path = getenv("ZONPEL_FUZZ_BASE");
    if (path == nullptr || *path == '\0') return bytes;
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) abort();
    uint8_t block[65536];
    for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) {
      bytes.insert(bytes.end(), block, block + n);
    }
    std::fclose(f);
    return bytes;
  }();
  return base;
}

void WriteAll(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) abort();
    done += static_cast<size_t>(n);
  }
}

void WriteImage(const uint8_t* data, size_t size) {
  int fd = open(ImagePath().c_str(), O_WRONLY | O_TRUNC);
  if (fd < 0) abort();
  WriteAll(fd, data, size);
  const std::vector<uint8_t>& base = BaseImage();
  if (base.size() > size) WriteAll(fd, base.data() + size, base.size() - size);
  close(fd);
}

bool ValidSectorSize(uint16_t n) {
  return n == 128 || n == 256 || n == 512 || n == 1024 || n == 2048 || n == 4096;
}

void CheckSpace(const zonpel::DriveSpace& s) {
  if (s.SectorsPerCluster == zonpel::kNoSuchDrive) {
    if (s.FreeClusters != 0 || s.BytesPerSector != 0 || s.TotalClusters != 0) abort();
    return;
  }
  if (s.SectorsPerCluster == 0 || s.SectorsPerCluster > 128 ||
      (s.SectorsPerCluster & (s.SectorsPerCluster - 1)) != 0) {
    abort();
  }
  if (!ValidSectorSize(s.BytesPerSector)) abort();
  if (s.TotalClusters == 0 || s.FreeClusters != 0) abort();
}

// One read into a buffer of bufferSize with a canary after it. A write past the buffer
// starts at bufferSize, so the canary right behind it shows every one; the harness's own
// code is kept out of the coverage map, where it would only cost time.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
void ReadInto(zonpel::HostDrives& drives, uint8_t drive,
                                                       uint16_t first, uint16_t count,
                                                       size_t bufferSize) {
  static uint8_t buffer[kBufferSize + kCanary];
  static uint8_t canary[kCanary];
  if (canary[0] != kCanaryByte) std::memset(canary, kCanaryByte, kCanary);
  std::memcpy(buffer + bufferSize, canary, kCanary);
  drives.AbsoluteDiskRead(drive, first, count, buffer, bufferSize);
  if (std::memcmp(buffer + bufferSize, canary, kCanary) != 0) {
    std::fprintf(stderr, "write past the buffer: sector %u count %u size %zu\n", first, count,
                 bufferSize);
    abort();
  }
}

void Exercise(zonpel::HostDrives& drives, uint8_t drive) {
  CheckSpace(drives.QueryDriveSpace(drive + 1));
  static const uint16_t kSectors[] = {0,    1,    2,    3,    5,     7,     8,    15,   16,
                                      17,   18,   31,   63,   64,    127,   255,  1000, 1231,
                                      2879, 2880, 4095, 8191, 32767, 65534, 65535};
  static const size_t kSizes[] = {0, 1, 16, 100, 511, 512, 1024, 2048};
  for (uint16_t sector : kSectors) {
    for (size_t size : kSizes) ReadInto(drives, drive, sector, 1, size);
  }
  ReadInto(drives, drive, 0, 3, 2048);
  ReadInto(drives, drive, 1, 4, 1000);
  ReadInto(drives, drive, 65535, 2, 2048);
  ReadInto(drives, drive, 0, 0, 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteImage(data, size);
  // Drive A as the image's content says; drive B the same file with a forced sector size
  // and a partition picked from the input's size, so that the mutations reach those too.
  static const char* const kForced[] = {nullptr, "1", "37", "256", "1024", "4096", "65535"};
  std::map<std::string, std::string> env = {{"ZONPEL_DRIVE_A", ImagePath()},
                                            {"ZONPEL_DRIVE_B", ImagePath()}};
  if (const char* forced = kForced[size % 7]) env["ZONPEL_SECTOR_SIZE_B"] = forced;
  if (size / 7 % 5 != 0) env["ZONPEL_PARTITION_B"] = std::to_string(size / 7 % 5);
  auto drives = zonpel::MakeHostDrives([&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
  Exercise(*drives, 0);
  Exercise(*drives, 1);
  return 0;
}
