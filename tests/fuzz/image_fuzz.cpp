// A fuzz target for the image formats over hostile disk images: the input, held in memory,
// is opened as a drive's image, what --info shows of it taken, its boot sector read and
// sectors read at a spread of numbers into small and large buffers. A read must never write a byte
// at or past the buffer size it is given, and a boot sector must be one that a real volume can
// have.
//
// Not part of the normal build or test run; README.md beside it says how to build and run it.
// With ZONPEL_FUZZ_BASE naming an image (say tests/fixtures/floppy144.d88), each input is
// laid over the start of that image instead, so that its headers are mutated while the rest
// of a whole disk stays behind them.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "images/byte_source.h"
#include "images/image_drive.h"
#include "images/image_kinds.h"
#include "images/pc98_images.h"

namespace {

constexpr size_t kBufferSize = 2048;
constexpr size_t kCanary = 256;
constexpr uint8_t kCanaryByte = 0xA5;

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

bool ValidSectorSize(uint16_t n) {
  return n == 128 || n == 256 || n == 512 || n == 1024 || n == 2048 || n == 4096;
}

void CheckBootSector(zonpel::DiskImage& image, uint32_t forcedSize) {
  zonpel::BootSector boot;
  if (!zonpel::ReadDriveBootSector(image, forcedSize, boot)) return;
  uint8_t spc = boot.SectorsPerCluster;
  if (spc == 0 || (spc & (spc - 1)) != 0) abort();
  if (!ValidSectorSize(boot.BytesPerSector)) abort();
  if (boot.ReservedSectors == 0 || boot.NumberOfFats == 0) abort();
  if (zonpel::DataClusters(boot) == 0) abort();
}

// One read into a buffer of bufferSize with a canary after it. A write past the buffer
// starts at bufferSize, so the canary right behind it shows every one; the harness's own
// code is kept out of the coverage map, where it would only cost time.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
void ReadInto(zonpel::DiskImage& image, uint32_t forcedSize, uint32_t first, uint32_t count,
              size_t bufferSize) {
  static uint8_t buffer[kBufferSize + kCanary];
  static uint8_t canary[kCanary];
  if (canary[0] != kCanaryByte) std::memset(canary, kCanaryByte, kCanary);
  std::memcpy(buffer + bufferSize, canary, kCanary);
  zonpel::ReadDriveSectors(image, forcedSize, first, count, buffer, bufferSize);
  if (std::memcmp(buffer + bufferSize, canary, kCanary) != 0) {
    std::fprintf(stderr, "write past the buffer: sector %u count %u size %zu\n", first, count,
                 bufferSize);
    abort();
  }
}

// What --info shows of the image: every note named in printable ASCII, and a plain image
// never longer than the drive.
void CheckDescription(const zonpel::DiskImage& image, uint32_t forcedSize) {
  for (const zonpel::ImageNote& note : image.Notes()) {
    if (note.Name.empty()) abort();
    for (char c : note.Name) {
      if (c < 0x20 || c > 0x7E) abort();
    }
    if (!note.ShiftJis) {
      for (char c : note.Value) {
        if (c < 0x20 || c > 0x7E) abort();  // zonpel's own words and numbers only
      }
    }
  }
  if (image.PlainSectorCount(forcedSize) > image.SectorCount(forcedSize)) abort();
}

// Opens the image as a drive with partition and forcedSize would and reads it every way.
void Exercise(const zonpel::ImageFile& file, int partition, uint32_t forcedSize) {
  zonpel::DriveChoice choice;
  choice.Partition = partition;
  std::unique_ptr<zonpel::DiskImage> image = zonpel::OpenDiskImage(file, choice);
  if (!image) return;
  CheckBootSector(*image, forcedSize);
  CheckDescription(*image, forcedSize);
  static const uint32_t kSectors[] = {0,    1,    2,    3,    5,     7,     8,    15,   16,
                                      17,   18,   31,   63,   64,    127,   255,  1000, 1231,
                                      2879, 2880, 4095, 8191, 32767, 65534, 65535};
  static const size_t kSizes[] = {0, 1, 16, 100, 511, 512, 1024, 2048};
  for (uint32_t sector : kSectors) {
    for (size_t size : kSizes) ReadInto(*image, forcedSize, sector, 1, size);
  }
  ReadInto(*image, forcedSize, 0, 3, 2048);
  ReadInto(*image, forcedSize, 1, 4, 1000);
  ReadInto(*image, forcedSize, 65535, 2, 2048);
  ReadInto(*image, forcedSize, 0, 0, 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the image's size, so that a read past its end is a sanitizer report.
  const std::vector<uint8_t>& base = BaseImage();
  std::vector<uint8_t> bytes(data, data + size);
  if (base.size() > size) bytes.insert(bytes.end(), base.begin() + size, base.end());
  zonpel::MemoryByteSource source(bytes.data(), bytes.size());

  // As the content says; then with a forced sector size and a partition picked from the
  // input's size; then as a block device, whose tables count in its own blocks.
  static const uint32_t kForced[] = {0, 1, 37, 256, 1024, 4096, 65535};
  static const uint32_t kBlockSizes[] = {512, 1024, 2048, 4096};
  zonpel::ImageFile file;
  file.Source = &source;
  Exercise(file, 0, 0);
  // Partitions 1 to 16 of a PC-98 table, 1 to 4 primary and 5 on logical of an MBR.
  const int partition = static_cast<int>(size / 7 % (zonpel::kMaxPartitionNumber + 1));
  Exercise(file, partition, kForced[size % 7]);
  file.BlockDevice = true;
  file.LogicalBlockSize = kBlockSizes[size / 35 % 4];
  Exercise(file, partition, 0);
  return 0;
}
