// The host's rules over small crafted images, each made to show one rule: which partition
// of a whole-disk image is the drive, D88 sectors without data among others, FDI images of
// one sector per track, the ISO 9660 mark only when whole, and a file that grows shorter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host_drive_fixture.h"

namespace zonpel::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// A FAT12 boot sector of 512-byte sectors: 1 reserved, 2 FATs of 1 sector, 16 root entries
// (1 sector), one sector per cluster; so total - 4 clusters.
Bytes BootSector(uint16_t total) {
  Bytes b(512, 0);
  b[0] = 0xEB, b[1] = 0x3C, b[2] = 0x90;
  Put16(b, 0x0B, 512);
  b[0x0D] = 1;
  Put16(b, 0x0E, 1);
  b[0x10] = 2;
  Put16(b, 0x11, 16);
  Put16(b, 0x13, total);
  b[0x15] = 0xF8;
  Put16(b, 0x16, 1);
  b[510] = 0x55, b[511] = 0xAA;
  return b;
}

DriveSpace Space(uint16_t total) { return {1, 0, 512, static_cast<uint16_t>(total - 4)}; }

struct Entry {
  uint8_t type;
  uint32_t first, count;
};

// A whole disk of sectors 512-byte sectors: a partition table in sector 0 (when it is not a
// boot sector itself) and a FAT volume at each entry's first sector of that entry's size.
Bytes WholeDisk(const std::vector<Entry>& entries, uint32_t sectors) {
  Bytes disk(size_t{sectors} * 512, 0);
  for (size_t n = 0; n < entries.size(); ++n) {
    const Entry& e = entries[n];
    size_t at = 446 + 16 * n;
    disk[at + 4] = e.type;
    Put32(disk, at + 8, e.first);
    Put32(disk, at + 12, e.count);
    if (e.first != 0 && e.first < sectors) {
      Bytes boot = BootSector(static_cast<uint16_t>(e.count));
      std::memcpy(disk.data() + size_t{e.first} * 512, boot.data(), 512);
    }
  }
  disk[510] = 0x55, disk[511] = 0xAA;
  return disk;
}

std::string Show(const DriveSpace& s) {
  return std::to_string(s.SectorsPerCluster) + "/" + std::to_string(s.FreeClusters) + "/" +
         std::to_string(s.BytesPerSector) + "/" + std::to_string(s.TotalClusters);
}

// Which volume of a disk is the drive: entry 1 is a volume of 40 sectors, entry 2 one of 60
// of a FAT type, so the drive space reported tells them apart.
TEST(HostRules, PartitionOfEachTypeIsTheDriveOnlyWhenItIsFat) {
  struct Case {
    uint8_t type;
    bool fat;
  };
  const Case cases[] = {
      {0x01, true},  {0x04, true},  {0x06, true},  {0x0B, true},  {0x0C, true},
      {0x0E, true},  {0x05, false}, {0x07, false}, {0x0F, false}, {0x11, false},
      {0x16, false}, {0x1B, false}, {0x83, false}, {0xEE, false}, {0xFF, false},
  };
  ScratchDirectory dir;
  for (const Case& c : cases) {
    std::string path = dir.File("disk.img");
    WriteWholeFile(path, WholeDisk({{c.type, 8, 40}, {0x06, 48, 60}}, 108));
    DriveSpace got = DrivesFrom({{"ZONPEL_DRIVE_A", path}})->QueryDriveSpace(1);
    DriveSpace want = c.fat ? Space(40) : Space(60);
    EXPECT_TRUE(SameSpace(got, want)) << "type " << std::hex << int{c.type} << ": " << Show(got);
    // Named, the entry is the drive whatever its type.
    DriveSpace named =
        DrivesFrom({{"ZONPEL_DRIVE_A", path}, {"ZONPEL_PARTITION_A", "1"}})->QueryDriveSpace(1);
    EXPECT_TRUE(SameSpace(named, Space(40))) << "type " << std::hex << int{c.type};
  }
}

TEST(HostRules, EntryThatNamesNoPartitionIsPassedOver) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    DriveSpace space;
  };
  const Case cases[] = {
      {"no type", {{0x00, 8, 40}, {0x06, 48, 60}}, Space(60)},
      {"no first sector", {{0x06, 0, 40}, {0x06, 48, 60}}, Space(60)},
      {"no sectors", {{0x06, 8, 0}, {0x06, 48, 60}}, Space(60)},
      {"first sector past the end", {{0x06, 108, 40}, {0x06, 48, 60}}, Space(60)},
      {"the fourth entry", {{0x83, 8, 40}, {0, 0, 0}, {0x07, 1, 2}, {0x0C, 48, 60}}, Space(60)},
      // No FAT entry at all: the whole image, whose sector 0 is the table.
      {"no FAT entry", {{0x83, 8, 40}, {0x07, 48, 60}}, kNone},
      // A volume running past the end of the file ends with the file; its drive space is
      // still that of its boot sector.
      {"cut by the end of the file", {{0x06, 48, 200}}, Space(200)},
  };
  ScratchDirectory dir;
  for (const Case& c : cases) {
    WriteWholeFile(dir.File("disk.img"), WholeDisk(c.entries, 108));
    DriveSpace got = DrivesFrom({{"ZONPEL_DRIVE_A", dir.File("disk.img")}})->QueryDriveSpace(1);
    EXPECT_TRUE(SameSpace(got, c.space)) << c.what << ": " << Show(got);
  }
}

TEST(HostRules, TableIsReadOnlyWhereSectorZeroEndsIn55AAAndIsNoBootSector) {
  ScratchDirectory dir;
  const std::string path = dir.File("disk.img");
  // Sector 0 a boot sector as well as a table: the whole image is the volume.
  Bytes both = WholeDisk({{0x06, 48, 60}}, 108);
  Bytes boot = BootSector(108);
  std::memcpy(both.data(), boot.data(), 0x28);
  WriteWholeFile(path, both);
  EXPECT_TRUE(SameSpace(DrivesFrom({{"ZONPEL_DRIVE_A", path}})->QueryDriveSpace(1), Space(108)));
  // No 0x55 0xAA: no table, and no boot sector either.
  Bytes unsigned_ = WholeDisk({{0x06, 48, 60}}, 108);
  unsigned_[511] = 0;
  WriteWholeFile(path, unsigned_);
  EXPECT_TRUE(SameSpace(DrivesFrom({{"ZONPEL_DRIVE_A", path}})->QueryDriveSpace(1), kNone));
  // The drive starts at the partition: its sector 0 is the volume's boot sector, and its
  // last sector is the disk's last.
  WriteWholeFile(path, WholeDisk({{0x06, 48, 60}}, 108));
  auto drives = DrivesFrom({{"ZONPEL_DRIVE_A", path}});
  Bytes buffer(512, kUntouched);
  ASSERT_EQ(drives->AbsoluteDiskRead(0, 0, 1, buffer.data(), buffer.size()), 0);
  EXPECT_EQ(buffer, BootSector(60));
  EXPECT_EQ(drives->AbsoluteDiskRead(0, 59, 1, buffer.data(), buffer.size()), 0);
  EXPECT_EQ(drives->AbsoluteDiskRead(0, 60, 1, buffer.data(), buffer.size()), 1);
}

// A D88 image of the tracks given, each a list of sectors (R, data size, status) in file
// order; each sector's data is its R repeated.
Bytes D88(const std::vector<std::vector<std::array<int, 3>>>& tracks) {
  Bytes body;
  Bytes header(0x2B0, 0);
  for (size_t t = 0; t < tracks.size(); ++t) {
    Put32(header, 0x20 + 4 * t, static_cast<uint32_t>(0x2B0 + body.size()));
    for (const auto& [r, size, status] : tracks[t]) {
      Bytes h(16, 0);
      h[0] = static_cast<uint8_t>(t / 2), h[1] = static_cast<uint8_t>(t % 2);
      h[2] = static_cast<uint8_t>(r), h[3] = 2;
      Put16(h, 4, static_cast<uint32_t>(tracks[t].size()));
      h[8] = static_cast<uint8_t>(status);
      Put16(h, 0x0E, static_cast<uint32_t>(size));
      body.insert(body.end(), h.begin(), h.end());
      body.insert(body.end(), static_cast<size_t>(size), static_cast<uint8_t>(r));
    }
  }
  Put32(header, 0x1C, static_cast<uint32_t>(0x2B0 + body.size()));
  header.insert(header.end(), body.begin(), body.end());
  return header;
}

struct Read {
  int status;
  Bytes bytes;
};

Read ReadA(HostDrives& drives, uint16_t sector) {
  Read r{0, Bytes(1024, kUntouched)};
  r.status = drives.AbsoluteDiskRead(0, sector, 1, r.bytes.data(), r.bytes.size());
  return r;
}

// What a read delivers: size bytes of value, then untouched bytes.
Bytes Delivered(size_t size, uint8_t value) {
  Bytes b(1024, kUntouched);
  std::fill(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(size), value);
  return b;
}

TEST(HostRules, D88SectorWithoutDataAmongOthersFailsAloneAndTheRestFollowIt) {
  ScratchDirectory dir;
  // Track 0 in order; track 1 with its sectors stored out of order, the one without data
  // between the others; track 2 ends in one.
  WriteWholeFile(dir.File("disk.d88"), D88({{{1, 512, 0}, {2, 0, 0}, {3, 512, 0}},
                                            {{6, 256, 0}, {4, 0, 0}, {5, 128, 0}},
                                            {{7, 512, 0}, {8, 0, 0x10}}}));
  auto drives = DrivesFrom({{"ZONPEL_DRIVE_A", dir.File("disk.d88")}});
  struct Case {
    uint16_t sector;
    int status;
    size_t size;
    uint8_t value;
  };
  const Case cases[] = {
      {0, 0, 512, 1}, {1, 1, 0, 0},   {2, 0, 512, 3}, {3, 1, 0, 0}, {4, 0, 128, 5},
      {5, 0, 256, 6}, {6, 0, 512, 7}, {7, 1, 0, 0},   {8, 1, 0, 0},
  };
  for (const Case& c : cases) {
    Read r = ReadA(*drives, c.sector);
    EXPECT_EQ(r.status, c.status) << "sector " << c.sector;
    EXPECT_EQ(r.bytes, Delivered(c.size, c.value)) << "sector " << c.sector;
  }
}

TEST(HostRules, FdiOfOneSectorPerTrack) {
  // 256-byte sectors, 1 per track, 2 surfaces, 5 cylinders: ten sectors, each its number.
  Bytes image(32, 0);
  const uint32_t header = 4096;
  Put32(image, 8, header);
  Put32(image, 12, 10 * 256);
  Put32(image, 16, 256);
  Put32(image, 20, 1);
  Put32(image, 24, 2);
  Put32(image, 28, 5);
  image.resize(header, 0xEE);
  for (int s = 0; s < 10; ++s) image.insert(image.end(), 256, static_cast<uint8_t>(s));
  ScratchDirectory dir;
  WriteWholeFile(dir.File("disk.fdi"), image);
  auto drives = DrivesFrom({{"ZONPEL_DRIVE_A", dir.File("disk.fdi")}});
  for (uint16_t s = 0; s < 10; ++s) {
    Read r = ReadA(*drives, s);
    EXPECT_EQ(r.status, 0) << s;
    EXPECT_EQ(r.bytes, Delivered(256, static_cast<uint8_t>(s))) << s;
  }
  Read past = ReadA(*drives, 10);
  EXPECT_EQ(past.status, 1);
  EXPECT_EQ(past.bytes, Delivered(0, 0));
}

TEST(HostRules, OnlyAWholeIsoMarkMakesSectorsOf2048Bytes) {
  struct Case {
    const char* what;
    size_t at;
    std::string mark;
    size_t fileSize;
    size_t sectorSize;
  };
  const Case cases[] = {
      {"whole", 32769, "CD001", 40000, 2048},
      {"whole, the file ends with it", 32769, "CD001", 32774, 2048},
      {"last byte wrong", 32769, "CD00X", 40000, 512},
      {"first byte wrong", 32769, "XD001", 40000, 512},
      {"cut by the end of the file", 32769, "CD00", 32773, 512},
      {"a byte early", 32768, "CD001", 40000, 512},
      {"a byte late", 32770, "CD001", 40000, 512},
  };
  ScratchDirectory dir;
  for (const Case& c : cases) {
    Bytes disc(c.fileSize);
    for (size_t i = 0; i < disc.size(); ++i) disc[i] = static_cast<uint8_t>(i * 7 + i / 251);
    std::memcpy(disc.data() + c.at, c.mark.data(), c.mark.size());
    WriteWholeFile(dir.File("disc.iso"), disc);
    Bytes buffer(4096, kUntouched);
    auto drives = DrivesFrom({{"ZONPEL_DRIVE_A", dir.File("disc.iso")}});
    EXPECT_EQ(drives->AbsoluteDiskRead(0, 1, 1, buffer.data(), buffer.size()), 0) << c.what;
    EXPECT_EQ(0, std::memcmp(buffer.data(), disc.data() + c.sectorSize, c.sectorSize)) << c.what;
    EXPECT_EQ(buffer[c.sectorSize], kUntouched) << c.what;
  }
}

// A file that grows shorter while its drive is open (a copy still being written over, a
// disk image truncated by another program): a read that ends early delivers what is there
// and fails; one past the new end fails untouched.
TEST(HostRules, ReadThatEndsEarlyDeliversWhatIsThereAndFails) {
  ScratchDirectory dir;
  Bytes image(400 * 512);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 13 + i / 509);
  WriteWholeFile(dir.File("shrinking.img"), image);
  auto drives = DrivesFrom({{"ZONPEL_DRIVE_A", dir.File("shrinking.img")}});
  Bytes buffer(1024, kUntouched);
  ASSERT_EQ(drives->AbsoluteDiskRead(0, 0, 1, buffer.data(), buffer.size()), 0);
  ASSERT_EQ(truncate(dir.File("shrinking.img").c_str(), 300 * 512 + 100), 0);
  std::fill(buffer.begin(), buffer.end(), kUntouched);
  EXPECT_EQ(drives->AbsoluteDiskRead(0, 300, 1, buffer.data(), buffer.size()), 1);
  EXPECT_EQ(0, std::memcmp(buffer.data(), image.data() + 300 * 512, 100));
  EXPECT_EQ(Bytes(buffer.begin() + 100, buffer.end()), Bytes(1024 - 100, kUntouched));
  std::fill(buffer.begin(), buffer.end(), kUntouched);
  EXPECT_EQ(drives->AbsoluteDiskRead(0, 350, 1, buffer.data(), buffer.size()), 1);
  EXPECT_EQ(buffer, Bytes(1024, kUntouched));
  // What is still there reads as before.
  EXPECT_EQ(drives->AbsoluteDiskRead(0, 299, 1, buffer.data(), buffer.size()), 0);
  EXPECT_EQ(0, std::memcmp(buffer.data(), image.data() + 299 * 512, 512));
}

}  // namespace
}  // namespace zonpel::testing
