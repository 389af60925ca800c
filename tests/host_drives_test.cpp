// The host's drives over raw images: which paths make a drive, the drive-space results of
// real FAT floppies, and the read rules for whole, short, missing and oversized sectors.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host_drive_fixture.h"

namespace zonpel::testing {
namespace {

std::string Show(const DriveSpace& s) {
  return std::to_string(s.SectorsPerCluster) + "," + std::to_string(s.FreeClusters) + "," +
         std::to_string(s.BytesPerSector) + "," + std::to_string(s.TotalClusters);
}

struct SpaceCase {
  const char* image;
  DriveSpace expected;
};

// An open's error number as the drive table words it: no such drive, no rights, or the
// host's reason alone.
TEST(HostDrivesTest, OpenErrorsAreClassedByTheirNumber) {
  const struct {
    int error;
    OpenFailure failure;
  } cases[] = {
      {ENOENT, OpenFailure::NotFound},
      {ENOTDIR, OpenFailure::NotFound},
      {ENXIO, OpenFailure::NotFound},
      {ENODEV, OpenFailure::NotFound},
      {EACCES, OpenFailure::AccessDenied},
      {EPERM, OpenFailure::AccessDenied},
      {EIO, OpenFailure::Other},
      {ELOOP, OpenFailure::Other},
      {EROFS, OpenFailure::Other},
      {EBUSY, OpenFailure::Other},
      {0, OpenFailure::Other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FailureOf(c.error), c.failure) << std::strerror(c.error);
  }
}

TEST(HostDrivesTest, FloppiesAnswerTheirDriveSpace) {
  const SpaceCase cases[] = {
      // Free clusters are always 0: nothing reads them, and counting them would walk the FAT.
      {"floppy144.img", {1, 0, 512, 2847}},
      {"floppy720.img", {2, 0, 512, 713}},
      {"truncated.img", {1, 0, 512, 2847}},
      {"sector4096.img", {4, 0, 4096, 126}},
  };
  for (const SpaceCase& c : cases) {
    auto drives = DrivesFrom({{"ZONPEL_DRIVE_A", FixturePath(c.image)}});
    DriveSpace space = drives->QueryDriveSpace(1);
    EXPECT_TRUE(SameSpace(space, c.expected)) << c.image << ": " << Show(space);
  }
}

struct ReadCase {
  const char* image;
  uint16_t sector;
  size_t bufferSize;
  int status;
  size_t delivered;  // bytes from the image at sector × 512 (or × the sector size)
  size_t sectorSize;
};

// Each read delivers its sector's bytes at the start of the buffer and leaves every later
// byte as it was; short, missing and oversized sectors fail.
TEST(HostDrivesTest, WholeShortMissingAndOversizedSectors) {
  const ReadCase cases[] = {
      {"floppy144.img", 0, 2048, 0, 512, 512},    {"floppy144.img", 1, 2048, 0, 512, 512},
      {"floppy144.img", 19, 2048, 0, 512, 512},   {"floppy144.img", 2879, 2048, 0, 512, 512},
      {"truncated.img", 2878, 2048, 0, 512, 512},  // the last whole sector
      {"truncated.img", 2879, 2048, 1, 256, 512},  // half there: delivered, failure
      {"truncated.img", 2880, 2048, 1, 0, 512},    // past the end: untouched
      {"floppy144.img", 2880, 2048, 1, 0, 512},   {"floppy144.img", 0xFFFF, 2048, 1, 0, 512},
      {"floppy144.img", 3, 100, 1, 100, 512},  // larger than the buffer
      {"sector4096.img", 1, 2048, 1, 2048, 4096}, {"sector4096.img", 1, 4096, 0, 4096, 4096},
  };
  for (const ReadCase& c : cases) {
    std::vector<uint8_t> image = ReadWholeFile(FixturePath(c.image));
    auto drives = DrivesFrom({{"ZONPEL_DRIVE_C", FixturePath(c.image)}});
    // The buffer given is the front of a larger one, so a write past its size shows.
    std::vector<uint8_t> buffer(c.bufferSize + 64, kUntouched);
    EXPECT_EQ(drives->AbsoluteDiskRead(2, c.sector, 1, buffer.data(), c.bufferSize), c.status)
        << c.image << " sector " << c.sector;
    size_t offset = size_t{c.sector} * c.sectorSize;
    for (size_t i = 0; i < buffer.size(); ++i) {
      uint8_t expected = i < c.delivered ? image[offset + i] : kUntouched;
      ASSERT_EQ(buffer[i], expected) << c.image << " sector " << c.sector << " byte " << i;
    }
  }
}

TEST(HostDrivesTest, TwoSectorsInOneCallLandOneAfterTheOther) {
  std::vector<uint8_t> image = ReadWholeFile(FixturePath("floppy144.img"));
  auto drives = DrivesFrom({{"ZONPEL_DRIVE_A", FixturePath("floppy144.img")}});
  std::vector<uint8_t> two(1024 + 64, kUntouched);
  ASSERT_EQ(drives->AbsoluteDiskRead(0, 19, 2, two.data(), 1024), 0);
  EXPECT_EQ(0, std::memcmp(two.data(), image.data() + 19 * 512, 1024));
  EXPECT_EQ(std::vector<uint8_t>(two.begin() + 1024, two.end()),
            std::vector<uint8_t>(64, kUntouched));
}

// A copy of the 1.44 MB floppy's first sectors with one boot-sector field changed.
struct BootPatch {
  const char* name;
  size_t offset;
  std::vector<uint8_t> bytes;
};

TEST(HostDrivesTest, WhatIsNoDrive) {
  ScratchDirectory dir;
  std::vector<uint8_t> floppy = ReadWholeFile(FixturePath("floppy144.img"));
  WriteWholeFile(dir.File("empty.img"), {});
  WriteWholeFile(dir.File("short.img"), std::vector<uint8_t>(floppy.begin(), floppy.begin() + 300));

  std::vector<std::pair<std::string, std::string>> paths = {
      {"missing file", dir.File("missing.img")},
      {"directory", dir.Path()},
      {"empty value", ""},
      {"not FAT", FixturePath("notfat.bin")},
      {"empty file", dir.File("empty.img")},
      {"shorter than a sector", dir.File("short.img")},
  };
  const BootPatch patches[] = {
      {"bytes per sector 0", 0x0B, {0x00, 0x00}},
      {"bytes per sector 1000", 0x0B, {0xE8, 0x03}},
      {"bytes per sector 8192", 0x0B, {0x00, 0x20}},
      {"sectors per cluster 0", 0x0D, {0}},
      {"sectors per cluster 3", 0x0D, {3}},
      {"sectors per cluster 255", 0x0D, {255}},
      {"no reserved sector", 0x0E, {0, 0}},
      {"no FAT", 0x10, {0}},
      {"no sectors at all", 0x13, {0, 0}},  // and the 32-bit count is 0 too
      {"no room for a cluster", 0x13, {33, 0}},
      {"FATs larger than the disk", 0x16, {0xFF, 0xFF}},
      {"FAT size 0 in both fields", 0x16, {0, 0}},
      {"root directory fills the disk", 0x11, {0xFF, 0xFF}},
  };
  for (const BootPatch& p : patches) {
    std::vector<uint8_t> bytes(floppy.begin(), floppy.begin() + 64 * 512);
    std::copy(p.bytes.begin(), p.bytes.end(), bytes.begin() + static_cast<long>(p.offset));
    std::string path = dir.File(std::string(p.name) + ".img");
    WriteWholeFile(path, bytes);
    paths.emplace_back(p.name, path);
  }
  for (const auto& [what, path] : paths) {
    auto drives = DrivesFrom({{"ZONPEL_DRIVE_A", path}});
    EXPECT_TRUE(SameSpace(drives->QueryDriveSpace(1), kNone)) << what;
  }
  // Without a path there is nothing to read either.
  for (const auto& [what, path] : std::vector<std::pair<std::string, std::string>>{
           {"missing file", dir.File("missing.img")}, {"directory", dir.Path()}, {"empty", ""}}) {
    auto drives = DrivesFrom({{"ZONPEL_DRIVE_A", path}});
    std::vector<uint8_t> buffer(512, kUntouched);
    EXPECT_EQ(drives->AbsoluteDiskRead(0, 0, 1, buffer.data(), buffer.size()), 1) << what;
    EXPECT_EQ(buffer, std::vector<uint8_t>(512, kUntouched)) << what;
  }
}

// Drive number 0 is the letter of ZONPEL_CURRENT_DRIVE, A when that is unset or no letter;
// with A a 1.44 MB floppy (one sector per cluster) and B a 720 KB one (two), the drive space
// tells which drive it was.
TEST(HostDrivesTest, DriveNumbersAndTheCurrentDrive) {
  constexpr uint16_t kA = 1, kB = 2, kNoDrive = 0xFFFF;
  struct Case {
    const char* current;  // nullptr: unset
    bool withA;
    uint8_t number;
    uint16_t expected;  // sectors per cluster
  };
  const Case cases[] = {
      {nullptr, true, 0, kA},     {nullptr, false, 0, kNoDrive},
      {"B", true, 0, kB},         {"B", false, 0, kB},
      {"b", true, 0, kB},         {"B:", false, 0, kB},
      {"A", true, 0, kA},         {"A", false, 0, kNoDrive},
      {"C", true, 0, kNoDrive},   {"BB", true, 0, kA},
      {"BB", false, 0, kNoDrive}, {"7", true, 0, kA},
      {"7", false, 0, kNoDrive},  {"", true, 0, kA},
      {"", false, 0, kNoDrive},   {"@", true, 0, kA},
      {"[", true, 0, kA},         {"`", true, 0, kA},
      {"{", true, 0, kA},         {"B", true, 2, kB},
      {"B", true, 1, kA},         {"B", false, 1, kNoDrive},
      {"B", true, 26, kNoDrive},  {"B", true, 27, kNoDrive},
      {"B", true, 255, kNoDrive},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> env = {{"ZONPEL_DRIVE_B", FixturePath("floppy720.img")},
                                              {"ZONPEL_DRIVE_Z", FixturePath("notfat.bin")}};
    if (c.withA) env["ZONPEL_DRIVE_A"] = FixturePath("floppy144.img");
    if (c.current != nullptr) env["ZONPEL_CURRENT_DRIVE"] = c.current;
    DriveSpace space = DrivesFrom(env)->QueryDriveSpace(c.number);
    EXPECT_EQ(space.SectorsPerCluster, c.expected)
        << (c.current ? c.current : "unset") << (c.withA ? " with A" : " without A") << " number "
        << int{c.number};
  }
  // An empty value is read no further than its terminator (a sanitizer build shows a read
  // past this one-byte allocation).
  auto empty = std::make_unique<char[]>(1);
  auto drivesEmpty = MakeHostDrives(ReadSettings([&](const char* name) -> const char* {
    if (std::strcmp(name, "ZONPEL_CURRENT_DRIVE") == 0) return empty.get();
    return nullptr;
  }));
  EXPECT_EQ(drivesEmpty->QueryDriveSpace(0).SectorsPerCluster, 0xFFFF);
  // Drive indexes from 26 up name no drive, whatever the environment holds.
  auto drives = DrivesFrom({{"ZONPEL_DRIVE_Z", FixturePath("floppy144.img")}});
  uint8_t buffer[512];
  EXPECT_EQ(drives->AbsoluteDiskRead(25, 0, 1, buffer, sizeof buffer), 0);
  EXPECT_EQ(drives->AbsoluteDiskRead(26, 0, 1, buffer, sizeof buffer), 1);
  EXPECT_EQ(drives->AbsoluteDiskRead(255, 0, 1, buffer, sizeof buffer), 1);
}

TEST(HostDrivesTest, SectorSizeOfARawDrive) {
  ScratchDirectory dir;
  // No boot sector, the ISO 9660 mark at 32769: 2048-byte sectors.
  std::vector<uint8_t> disc(40000);
  for (size_t i = 0; i < disc.size(); ++i) disc[i] = static_cast<uint8_t>(i * 7 + i / 251);
  std::vector<uint8_t> plain = disc;
  std::memcpy(disc.data() + 32769, "CD001", 5);
  WriteWholeFile(dir.File("disc.iso"), disc);
  WriteWholeFile(dir.File("plain.bin"), plain);

  struct Case {
    std::string path;
    const char* forced;  // ZONPEL_SECTOR_SIZE_A, nullptr: unset
    size_t size;         // bytes that a read of sector 1 delivers from offset size
  };
  const Case cases[] = {
      {dir.File("disc.iso"), nullptr, 2048},
      {dir.File("plain.bin"), nullptr, 512},
      {FixturePath("sector4096.img"), nullptr, 4096},
      {FixturePath("floppy144.img"), "1024", 1024},
      {FixturePath("floppy144.img"), "1", 1},
      {FixturePath("floppy144.img"), "65535", 65535},
      {FixturePath("sector4096.img"), "512", 512},
      {dir.File("disc.iso"), "256", 256},
      // Set but not a number from 1 to 65535: no drive (size 0). Empty counts as unset.
      {FixturePath("floppy144.img"), "0", 0},
      {FixturePath("floppy144.img"), "99999", 0},
      {FixturePath("floppy144.img"), "65536", 0},
      {FixturePath("floppy144.img"), "-1", 0},
      {FixturePath("floppy144.img"), "1k", 0},
      {FixturePath("floppy144.img"), "", 512},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> env = {{"ZONPEL_DRIVE_A", c.path}};
    if (c.forced != nullptr) env["ZONPEL_SECTOR_SIZE_A"] = c.forced;
    std::vector<uint8_t> image = ReadWholeFile(c.path);
    std::vector<uint8_t> buffer(65536 + 16, kUntouched);
    EXPECT_EQ(DrivesFrom(env)->AbsoluteDiskRead(0, 1, 1, buffer.data(), buffer.size()),
              c.size == 0 ? 1 : 0)
        << c.path << " " << (c.forced ? c.forced : "unset");
    EXPECT_EQ(0, std::memcmp(buffer.data(), image.data() + c.size, c.size)) << c.path;
    EXPECT_EQ(buffer[c.size], kUntouched) << c.path << " " << (c.forced ? c.forced : "unset");
  }
}

TEST(HostDrivesTest, ForcedSectorSizeKeepsTheBootSectorAnswers) {
  auto drives = DrivesFrom(
      {{"ZONPEL_DRIVE_A", FixturePath("floppy144.img")}, {"ZONPEL_SECTOR_SIZE_A", "1024"}});
  EXPECT_TRUE(SameSpace(drives->QueryDriveSpace(1), DriveSpace{1, 0, 512, 2847}));
}

// A FAT32 parameter block over a sparse file of 70000 clusters, the first used ones
// marked in the first FAT.
void WriteLargeVolume(const std::string& path, uint32_t usedClusters) {
  constexpr uint32_t kReserved = 32, kFatSectors = 548, kClusters = 70000;
  constexpr uint32_t kTotal = kReserved + 2 * kFatSectors + kClusters;
  std::vector<uint8_t> boot(512, 0);
  auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) boot[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  boot[0] = 0xEB;
  put(0x0B, 512, 2);
  boot[0x0D] = 1;
  put(0x0E, kReserved, 2);
  boot[0x10] = 2;
  put(0x20, kTotal, 4);
  put(0x24, kFatSectors, 4);
  boot[510] = 0x55;
  boot[511] = 0xAA;
  std::vector<uint8_t> fat((usedClusters + 3) * 4, 0);
  for (uint32_t n = 0; n < usedClusters + 2; ++n) {
    for (int i = 0; i < 4; ++i) fat[n * 4 + i] = i == 3 ? 0x0F : 0xFF;
  }
  // Only the low 28 bits of an entry count: this one is free.
  fat[(usedClusters + 2) * 4 + 3] = 0xF0;
  WriteWholeFile(path, boot);
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(kReserved * 512);
  file.write(reinterpret_cast<const char*>(fat.data()), static_cast<std::streamsize>(fat.size()));
  file.close();
  std::filesystem::resize_file(path, uint64_t{kTotal} * 512);
}

// Whatever the FAT holds, free clusters come out 0.
TEST(HostDrivesTest, ClusterCountsOfALargeVolumeAreCapped) {
  ScratchDirectory dir;
  WriteLargeVolume(dir.File("some-used.img"), 10000);
  WriteLargeVolume(dir.File("all-free.img"), 0);
  EXPECT_TRUE(
      SameSpace(DrivesFrom({{"ZONPEL_DRIVE_A", dir.File("some-used.img")}})->QueryDriveSpace(1),
                DriveSpace{1, 0, 512, 65535}));
  EXPECT_TRUE(
      SameSpace(DrivesFrom({{"ZONPEL_DRIVE_A", dir.File("all-free.img")}})->QueryDriveSpace(1),
                DriveSpace{1, 0, 512, 65535}));
}

TEST(HostDrivesTest, BlockDevices) {
  ScratchDirectory dir;
  std::vector<uint8_t> noBootSector(65536);
  for (size_t i = 0; i < noBootSector.size(); ++i) {
    noBootSector[i] = static_cast<uint8_t>(i * 13 + i / 509);
  }
  WriteWholeFile(dir.File("blocks.bin"), noBootSector);
  LoopDevice blocks(dir.File("blocks.bin"), 4096);
  LoopDevice floppy(FixturePath("floppy144.img"), 512);
  if (blocks.Path().empty() || floppy.Path().empty()) {
    GTEST_SKIP() << "no loop device can be set up here";
  }
  // A boot sector gives the sector size.
  auto drives = DrivesFrom({{"ZONPEL_DRIVE_A", floppy.Path()}});
  EXPECT_TRUE(SameSpace(drives->QueryDriveSpace(1), DriveSpace{1, 0, 512, 2847}));
  // Without one, the device's logical block size does.
  auto device = DrivesFrom({{"ZONPEL_DRIVE_A", blocks.Path()}});
  EXPECT_TRUE(SameSpace(device->QueryDriveSpace(1), kNone));
  std::vector<uint8_t> buffer(8192, kUntouched);
  EXPECT_EQ(device->AbsoluteDiskRead(0, 1, 1, buffer.data(), buffer.size()), 0);
  EXPECT_EQ(0, std::memcmp(buffer.data(), noBootSector.data() + 4096, 4096));
  EXPECT_EQ(buffer[4096], kUntouched);
  std::vector<uint8_t> past(4096, kUntouched);
  EXPECT_EQ(device->AbsoluteDiskRead(0, 16, 1, past.data(), past.size()), 1);
  EXPECT_EQ(past, std::vector<uint8_t>(4096, kUntouched));
}

}  // namespace
}  // namespace zonpel::testing

namespace zonpel::testing {
namespace {

TEST(HostDrivesTest, KnowsItsImagesByAnyNameOrLink) {
  ScratchDirectory dir;
  WriteWholeFile(dir.File("disk.img"), ReadWholeFile(FixturePath("floppy720.img")));
  ASSERT_EQ(link(dir.File("disk.img").c_str(), dir.File("linked.img").c_str()), 0);
  WriteWholeFile(dir.File("other.img"), {1, 2, 3});
  auto drives = DrivesFrom({{"ZONPEL_DRIVE_B", dir.File("disk.img")}});
  EXPECT_TRUE(drives->IsDriveImage(dir.File("disk.img").c_str()));
  EXPECT_TRUE(drives->IsDriveImage((dir.Path() + "/./disk.img").c_str()));
  EXPECT_TRUE(drives->IsDriveImage(dir.File("linked.img").c_str()));
  EXPECT_FALSE(drives->IsDriveImage(dir.File("other.img").c_str()));
  EXPECT_FALSE(drives->IsDriveImage(dir.File("new.dmp").c_str()));
}

}  // namespace
}  // namespace zonpel::testing
