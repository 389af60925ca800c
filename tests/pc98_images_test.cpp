// The PC-98 containers over bytes in memory: the sector status rules of NFD, the tracks a
// DIM leaves out, which partition of a PC-98 table or of an MBR's chain is the drive, and
// headers whose fields lie.
#include "images/pc98_images.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "host_drive_fixture.h"

namespace zonpel::testing {
namespace {

constexpr size_t kSector = 1024;  // of the floppy and of the hard disks' FAT partition

struct Read {
  SectorRead result;
  std::vector<uint8_t> buffer;
};
Read ReadOf(DiskImage& image, uint32_t sector, uint32_t size = 0, size_t bufferSize = 2048) {
  Read r{{}, std::vector<uint8_t>(bufferSize + 64, kUntouched)};
  r.result = image.ReadSector(sector, size, r.buffer.data(), bufferSize);
  for (size_t i = bufferSize; i < r.buffer.size(); ++i) {
    EXPECT_EQ(r.buffer[i], kUntouched) << "written past the buffer, sector " << sector;
  }
  r.buffer.resize(bufferSize);
  return r;
}

// The buffer holds raw's bytes [from, from + size), then untouched bytes.
bool Holds(const Read& r, const std::vector<uint8_t>& raw, size_t from, size_t size) {
  if (r.result.Delivered != size) return false;
  if (size != 0 && std::memcmp(r.buffer.data(), raw.data() + from, size) != 0) return false;
  for (size_t i = size; i < r.buffer.size(); ++i) {
    if (r.buffer[i] != kUntouched) return false;
  }
  return true;
}

TEST(Pc98ImagesTest, NfdSectorStatusAndForcedSize) {
  std::vector<uint8_t> raw = ReadWholeFile(FixturePath("pc98_2hd.img"));
  for (const char* name : {"pc98_2hd.nfd", "pc98_2hd_r1.nfd"}) {
    std::vector<uint8_t> bytes = ReadWholeFile(FixturePath(name));
    MemoryByteSource source(bytes.data(), bytes.size());
    auto image = name[8] == '.' ? MakeNfdR0Image(source) : MakeNfdR1Image(source);
    ASSERT_TRUE(image) << name;
    // The last sector has a data CRC status: its data, and failure.
    Read crc = ReadOf(*image, 1231);
    EXPECT_FALSE(crc.result.Ok) << name;
    EXPECT_TRUE(Holds(crc, raw, 1231 * kSector, kSector)) << name;
    EXPECT_EQ(image->SectorSize(1232), 0u) << name;
    EXPECT_FALSE(ReadOf(*image, 1232).result.Ok) << name;
    // Forced: the first bytes of a sector; more than it holds delivers it all and fails.
    Read part = ReadOf(*image, 41, 300);
    EXPECT_TRUE(part.result.Ok) << name;
    EXPECT_TRUE(Holds(part, raw, 41 * kSector, 300)) << name;
    Read over = ReadOf(*image, 41, 2048);
    EXPECT_FALSE(over.result.Ok) << name;
    EXPECT_TRUE(Holds(over, raw, 41 * kSector, kSector)) << name;
    Read small = ReadOf(*image, 41, 0, 100);
    EXPECT_FALSE(small.result.Ok) << name;
    EXPECT_TRUE(Holds(small, raw, 41 * kSector, 100)) << name;
  }
}

TEST(Pc98ImagesTest, NfdStatusesOtherThanACrcErrorDeliverNothing) {
  std::vector<uint8_t> raw = ReadWholeFile(FixturePath("pc98_2hd.img"));
  // Track 0's IDs in the order R 1 3 5 7 2 4 6 8: the third holds logical sector 4.
  constexpr size_t kR0Id = 0x120 + 2 * 16, kR1Id = 0x3C0 + 16 + 2 * 16;
  struct Case {
    const char* image;
    size_t id;
    uint8_t status;
    bool ok;
    size_t delivered;
    ReadFailure why;
  };
  const Case cases[] = {
      {"pc98_2hd.nfd", kR0Id, 0x00, true, kSector, ReadFailure::None},
      {"pc98_2hd.nfd", kR0Id, 0xB0, false, kSector, ReadFailure::CrcError},
      {"pc98_2hd.nfd", kR0Id, 0xA0, false, 0, ReadFailure::BadStatus},
      {"pc98_2hd.nfd", kR0Id, 0xE0, false, 0, ReadFailure::BadStatus},
      {"pc98_2hd_r1.nfd", kR1Id, 0xB0, false, kSector, ReadFailure::CrcError},
      {"pc98_2hd_r1.nfd", kR1Id, 0x10, false, 0, ReadFailure::BadStatus},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = ReadWholeFile(FixturePath(c.image));
    ASSERT_EQ(bytes[c.id + 2], 5) << c.image;  // R
    bytes[c.id + 6] = c.status;
    MemoryByteSource source(bytes.data(), bytes.size());
    auto image = c.image[8] == '.' ? MakeNfdR0Image(source) : MakeNfdR1Image(source);
    ASSERT_TRUE(image);
    Read r = ReadOf(*image, 4);
    EXPECT_EQ(r.result.Ok, c.ok) << c.image << " " << int{c.status};
    EXPECT_EQ(r.result.Why, c.why) << c.image << " " << int{c.status};
    EXPECT_TRUE(Holds(r, raw, 4 * kSector, c.delivered)) << c.image << " " << int{c.status};
  }
}

// Without its sector R 3 (the second ID), track 0 holds seven sectors; the data of the
// other IDs still follows in table order.
TEST(Pc98ImagesTest, NfdR0SectorIdOfNoSectorIsSkipped) {
  std::vector<uint8_t> raw = ReadWholeFile(FixturePath("pc98_2hd.img"));
  std::vector<uint8_t> bytes = ReadWholeFile(FixturePath("pc98_2hd.nfd"));
  const size_t header = 0x10A10, second = 0x120 + 16;
  bytes[second] = 0xFF;
  // Its data goes, so that the rest stays where the IDs say.
  bytes.erase(bytes.begin() + header + kSector, bytes.begin() + header + 2 * kSector);
  MemoryByteSource source(bytes.data(), bytes.size());
  auto image = MakeNfdR0Image(source);
  ASSERT_TRUE(image);
  const std::pair<uint32_t, size_t> expected[] = {{0, 0}, {1, 1}, {2, 3}, {6, 7}, {7, 8}};
  for (auto [logical, rawSector] : expected) {
    Read r = ReadOf(*image, logical);
    EXPECT_TRUE(r.result.Ok) << logical;
    EXPECT_TRUE(Holds(r, raw, rawSector * kSector, kSector)) << logical;
  }
}

TEST(Pc98ImagesTest, DimTracksNotStoredFailUntouched) {
  std::vector<uint8_t> raw = ReadWholeFile(FixturePath("pc98_2hd.img"));
  std::vector<uint8_t> bytes = ReadWholeFile(FixturePath("pc98_2hd.dim"));
  // Track 3 (sectors 24 to 31) not stored: its flag cleared and its bytes gone.
  bytes[1 + 3] = 0;
  bytes.erase(bytes.begin() + 256 + 24 * kSector, bytes.begin() + 256 + 32 * kSector);
  // The last stored track cut short: its sectors are missing from the file.
  bytes.resize(bytes.size() - kSector / 2);
  MemoryByteSource source(bytes.data(), bytes.size());
  auto image = MakeDimImage(source);
  ASSERT_TRUE(image);
  struct Case {
    uint32_t sector;
    bool ok;
  };
  const Case cases[] = {{0, true},    {23, true},    {24, false},   {31, false},  {32, true},
                        {1230, true}, {1231, false}, {1232, false}, {1359, false}};
  for (const Case& c : cases) {
    Read r = ReadOf(*image, c.sector);
    EXPECT_EQ(r.result.Ok, c.ok) << c.sector;
    EXPECT_TRUE(Holds(r, raw, c.sector * kSector, c.ok ? kSector : 0)) << c.sector;
  }
  // Every track counts, stored or not: 170 of 8 sectors.
  EXPECT_EQ(image->SectorSize(1359), kSector);
  EXPECT_EQ(image->SectorSize(1360), 0u);
}

// Which part of a hard disk the drive is: pc98_hd.* hold a PC-98 table with 1 a non-FAT
// partition of cylinder 1 and 2 the FAT partition from cylinder 2 on.
TEST(Pc98ImagesTest, PartitionOfAPc98Table) {
  std::vector<uint8_t> fat = ReadWholeFile(FixturePath("pc98_hd_fat.img"));
  struct Disk {
    const char* name;
    std::function<std::optional<HardDisk>(ByteSource&)> find;
    uint64_t header, cylinder;
    uint32_t sectorSize;
  };
  const Disk disks[] = {{"pc98_hd.nhd", FindNhdDisk, 512, 512 * 8 * 33, 512},
                        {"pc98_hd.hdi", FindHdiDisk, 4096, 1024 * 8 * 33, 1024},
                        {"pc98_hd.thd", FindThdDisk, 256, 256 * 8 * 33, 256}};
  for (const Disk& d : disks) {
    std::vector<uint8_t> bytes = ReadWholeFile(FixturePath(d.name));
    MemoryByteSource source(bytes.data(), bytes.size());
    std::optional<HardDisk> disk = d.find(source);
    ASSERT_TRUE(disk) << d.name;
    EXPECT_EQ(disk->Base, d.header) << d.name;
    EXPECT_EQ(disk->SectorSize, d.sectorSize) << d.name;
    EXPECT_EQ(disk->Length, bytes.size() - d.header) << d.name;
    for (int number : {0, 2}) {
      auto image = OpenHardDisk(source, *disk, number);
      ASSERT_TRUE(image) << d.name << " " << number;
      EXPECT_EQ(image->SectorSize(0), kSector) << d.name;  // the boot sector's
      EXPECT_TRUE(Holds(ReadOf(*image, 263), fat, 263 * kSector, kSector)) << d.name;
      EXPECT_FALSE(ReadOf(*image, 264).result.Ok) << d.name;
    }
    // A partition with no boot sector has the disk's sector size, and ends with its
    // cylinder.
    auto other = OpenHardDisk(source, *disk, 1);
    ASSERT_TRUE(other) << d.name;
    EXPECT_EQ(other->SectorSize(0), d.sectorSize) << d.name;
    Read first = ReadOf(*other, 0);
    EXPECT_TRUE(first.result.Ok);
    EXPECT_EQ(std::string(first.buffer.begin(), first.buffer.begin() + 19), "NOT A FAT PARTITION");
    EXPECT_TRUE(ReadOf(*other, static_cast<uint32_t>(d.cylinder / d.sectorSize - 1)).result.Ok);
    EXPECT_FALSE(ReadOf(*other, static_cast<uint32_t>(d.cylinder / d.sectorSize)).result.Ok);
    // Empty entries, entries past the table's end, numbers no table has: no drive.
    for (int number : {3, 16, 17, 68}) {
      EXPECT_FALSE(OpenHardDisk(source, *disk, number)) << d.name << " " << number;
    }
  }
}

TEST(Pc98ImagesTest, Pc98TableEntriesThatNameNoPartition) {
  std::vector<uint8_t> base = ReadWholeFile(FixturePath("pc98_hd.thd"));
  const size_t entry2 = 256 + 256 + 32;
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
    bool named;  // partition 2 makes a drive
    bool fat;    // the drive without a number is the FAT partition, not the whole disk
  };
  const Case cases[] = {
      {"as it is", [](std::vector<uint8_t>&) {}, true, true},
      {"sid 0", [&](std::vector<uint8_t>& b) { b[entry2 + 1] = 0; }, false, false},
      {"a system that is not FAT", [&](std::vector<uint8_t>& b) { b[entry2 + 1] = 0x84; }, true,
       false},
      {"FAT12 of a sid 0x81", [&](std::vector<uint8_t>& b) { b[entry2 + 1] = 0x81; }, true, true},
      {"start past the disk", [&](std::vector<uint8_t>& b) { Put16(b, entry2 + 10, 6); }, false,
       false},
      {"start head past the disk",
       [&](std::vector<uint8_t>& b) {
         Put16(b, entry2 + 10, 5);
         b[entry2 + 9] = 7;
         b[entry2 + 8] = 33;  // the first sector of cylinder 6
       },
       false, false},
      {"end before the start", [&](std::vector<uint8_t>& b) { Put16(b, entry2 + 14, 1); }, false,
       false},
      {"end past the disk, cut", [&](std::vector<uint8_t>& b) { Put16(b, entry2 + 14, 0xFFFF); },
       true, true},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = base;
    c.change(bytes);
    MemoryByteSource source(bytes.data(), bytes.size());
    std::optional<HardDisk> disk = FindThdDisk(source);
    ASSERT_TRUE(disk);
    EXPECT_EQ(OpenHardDisk(source, *disk, 2) != nullptr, c.named) << c.what;
    auto image = OpenHardDisk(source, *disk, 0);
    ASSERT_TRUE(image) << c.what;
    // The whole disk starts with the IPL at 256 bytes a sector.
    EXPECT_EQ(image->SectorSize(0), c.fat ? kSector : 256u) << c.what;
  }
}

// A hard disk whose PC-98 table names nothing is read by its MBR, in its own sectors; one
// whose sector 0 is a boot sector is the drive whole, and has no partitions.
TEST(Pc98ImagesTest, HardDiskWithAnMbrOrNoTable) {
  std::vector<uint8_t> fat = ReadWholeFile(FixturePath("pc98_hd_fat.img"));
  std::vector<uint8_t> bytes = ReadWholeFile(FixturePath("pc98_hd.nhd"));
  const size_t disk = 512, cylinder = 8 * 33;  // the header's size; sectors of 512 bytes
  std::fill(bytes.begin() + disk + 512, bytes.begin() + disk + 1024, 0);  // no PC-98 table
  uint8_t* entry = bytes.data() + disk + 446 + 16;                        // entry 2
  entry[4] = 0x01;
  Put32(bytes, disk + 446 + 16 + 8, 2 * cylinder);
  Put32(bytes, disk + 446 + 16 + 12, 2 * cylinder);
  bytes[disk + 510] = 0x55;
  bytes[disk + 511] = 0xAA;
  MemoryByteSource source(bytes.data(), bytes.size());
  std::optional<HardDisk> nhd = FindNhdDisk(source);
  ASSERT_TRUE(nhd);
  for (int number : {0, 2}) {
    auto image = OpenHardDisk(source, *nhd, number);
    ASSERT_TRUE(image) << number;
    EXPECT_TRUE(Holds(ReadOf(*image, 0), fat, 0, kSector)) << number;
    EXPECT_TRUE(Holds(ReadOf(*image, 263), fat, 263 * kSector, kSector)) << number;
  }
  EXPECT_FALSE(OpenHardDisk(source, *nhd, 1));
  EXPECT_FALSE(OpenHardDisk(source, *nhd, 5));

  // The FAT volume as the whole disk of a THD: its sector 0 is the boot sector.
  std::vector<uint8_t> thd(256, 0);
  thd[0] = 4;  // cylinders of 8 heads, 33 sectors of 256 bytes: the volume's 270336 bytes
  thd.insert(thd.end(), fat.begin(), fat.end());
  MemoryByteSource whole(thd.data(), thd.size());
  std::optional<HardDisk> disk4 = FindThdDisk(whole);
  ASSERT_TRUE(disk4);
  auto image = OpenHardDisk(whole, *disk4, 0);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->SectorSize(0), 256u);  // the header's, for the whole disk
  EXPECT_TRUE(Holds(ReadOf(*image, 5), fat, 5 * 256, 256));
  EXPECT_FALSE(OpenHardDisk(whole, *disk4, 1));
}

// logical.img: primary 1 non-FAT (sector 64), 2 the extended partition (128, 6016
// sectors) holding logical drives 5 non-FAT (192), 6 FAT12 (768), 7 FAT12 (2880).
TEST(Pc98ImagesTest, LogicalDrivesOfTheExtendedPartition) {
  std::vector<uint8_t> base = ReadWholeFile(FixturePath("logical.img"));
  const size_t disk = base.size();
  constexpr size_t kLink = 446 + 16 + 8;
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
    std::vector<std::pair<int, uint64_t>> firsts;  // number and first sector; 0: none
  };
  const Case cases[] = {
      {"as it is",
       [](std::vector<uint8_t>&) {},
       {{0, 768}, {1, 64}, {2, 128}, {3, 0}, {5, 192}, {6, 768}, {7, 2880}, {8, 0}, {68, 0}}},
      {"no FAT logical drive before the last",
       [](std::vector<uint8_t>& b) { b[767 * 512 + 446 + 4] = 0x83; },
       {{0, 2880}, {6, 768}}},
      {"a FAT primary entry first",
       [](std::vector<uint8_t>& b) { b[446 + 4] = 0x06; },
       {{0, 64}, {6, 768}}},
      {"the chain cut by a link of 0",
       [&](std::vector<uint8_t>& b) { Put32(b, 767 * 512 + kLink, 0); },
       {{0, 768}, {6, 768}, {7, 0}}},
      {"a link outside the extended partition",
       [&](std::vector<uint8_t>& b) { Put32(b, 767 * 512 + kLink, 6016); },
       {{6, 768}, {7, 0}}},
      {"a record without its mark ends the chain",
       [](std::vector<uint8_t>& b) { b[2879 * 512 + 510] = 0; },
       {{6, 768}, {7, 0}}},
      // The third record links back to the second: 5, 6, 7, then 6, 7, 6 ... to drive 68.
      {"a looping chain",
       [&](std::vector<uint8_t>& b) { Put32(b, 2879 * 512 + kLink, 767 - 128); },
       {{0, 768}, {7, 2880}, {8, 768}, {9, 2880}, {67, 2880}, {68, 768}}},
      {"a loop of one record",
       [&](std::vector<uint8_t>& b) { Put32(b, 767 * 512 + kLink, 767 - 128); },
       {{6, 768}, {7, 768}, {68, 768}}},
      {"an extended partition past the disk",
       [&](std::vector<uint8_t>& b) { Put32(b, 446 + 16 + 8, 0x7FFFFFFF); },
       {{0, 0}, {5, 0}}},
      {"type 0x0F", [](std::vector<uint8_t>& b) { b[446 + 16 + 4] = 0x0F; }, {{6, 768}}},
      {"type 0x85", [](std::vector<uint8_t>& b) { b[446 + 16 + 4] = 0x85; }, {{6, 768}}},
      {"a logical drive past the disk",
       [&](std::vector<uint8_t>& b) { Put32(b, 767 * 512 + 446 + 8, 0x7FFFFFFF); },
       {{0, 2880}, {6, 0}, {7, 2880}}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = base;
    c.change(bytes);
    MemoryByteSource source(bytes.data(), bytes.size());
    ASSERT_TRUE(HasMbr(source, 0));
    for (auto [number, first] : c.firsts) {
      std::optional<DiskPart> part = FindMbrPartition(source, 0, disk, 512, number);
      EXPECT_EQ(part.has_value(), first != 0) << c.what << " " << number;
      if (part && first != 0) {
        EXPECT_EQ(part->Start, first * 512) << c.what << " " << number;
        EXPECT_LE(part->Start + part->Length, disk) << c.what << " " << number;
      }
    }
  }
}

// A header whose fields lie makes the file not that kind.
TEST(Pc98ImagesTest, LyingHeadersAreNotThatKind) {
  using V = std::vector<uint8_t>;
  struct Case {
    const char* what;
    const char* base;
    std::function<void(V&)> change;
    bool kind;  // still of its kind
  };
  const Case cases[] = {
      {"NFD r0 as it is", "pc98_2hd.nfd", [](V&) {}, true},
      {"NFD r0 header size past the end", "pc98_2hd.nfd",
       [](V& b) { Put32(b, 0x110, static_cast<uint32_t>(b.size() + 1)); }, false},
      {"NFD r0 header size inside its table", "pc98_2hd.nfd",
       [](V& b) { Put32(b, 0x110, 0x10000); }, false},
      {"NFD r0 header size at the end", "pc98_2hd.nfd",
       [](V& b) { Put32(b, 0x110, static_cast<uint32_t>(b.size())); }, true},
      {"NFD r0 size code 8", "pc98_2hd.nfd", [](V& b) { b[0x120 + 16 * (26 + 3) + 3] = 8; }, false},
      {"NFD r0 size code 8 of no sector", "pc98_2hd.nfd", [](V& b) { b[0x120 + 16 * 25 + 3] = 8; },
       true},
      {"NFD r0 shorter than its table", "pc98_2hd.nfd", [](V& b) { b.resize(0x1000); }, false},
      {"NFD r0 ID without its NUL", "pc98_2hd.nfd", [](V& b) { b[14] = ' '; }, false},
      {"NFD r1 as it is", "pc98_2hd_r1.nfd", [](V&) {}, true},
      {"NFD r1 header size past the end", "pc98_2hd_r1.nfd",
       [](V& b) { Put32(b, 0x110, static_cast<uint32_t>(b.size() + 1)); }, false},
      {"NFD r1 header size inside its table", "pc98_2hd_r1.nfd",
       [](V& b) { Put32(b, 0x110, 0x200); }, false},
      {"NFD r1 track inside the table", "pc98_2hd_r1.nfd", [](V& b) { Put32(b, 0x120 + 8, 0x130); },
       false},
      {"NFD r1 track at the end", "pc98_2hd_r1.nfd",
       [](V& b) { Put32(b, 0x120 + 8, static_cast<uint32_t>(b.size() - 8)); }, false},
      {"NFD r1 track far outside", "pc98_2hd_r1.nfd", [](V& b) { Put32(b, 0x120 + 8, 0xFFFFFFF0); },
       false},
      {"NFD r1 IDs past the end", "pc98_2hd_r1.nfd",
       [](V& b) {
         Put32(b, 0x120 + 8, static_cast<uint32_t>(b.size() - 64));
         Put16(b, b.size() - 64, 3);  // 16 + 3 * 16 bytes fit; a fourth does not
         Put16(b, b.size() - 62, 1);
       },
       false},
      {"NFD r1 IDs that end at the end", "pc98_2hd_r1.nfd",
       [](V& b) {
         Put32(b, 0x120 + 8, static_cast<uint32_t>(b.size() - 64));
         Put16(b, b.size() - 64, 3);
         Put16(b, b.size() - 62, 0);
       },
       true},
      {"NFD r1 special reads past the end", "pc98_2hd_r1.nfd",
       [](V& b) { Put32(b, 0x3C0, 0xFFFFFFFF); }, false},
      {"NFD r1 size code 8", "pc98_2hd_r1.nfd", [](V& b) { b[0x3C0 + 16 + 3] = 8; }, false},
      {"NFD r1 special read of 4 GiB, twice", "pc98_2hd_r1.nfd",
       [](V& b) {
         // Track 1's block: its 8 IDs, then the special read.
         size_t special = 0x3C0 + 16 + 8 * 16 + 16 + 8 * 16;
         Put32(b, special + 10, 0xFFFFFFFF);
         b[special + 9] = 0xFF;
       },
       true},
      {"DIM as it is", "pc98_2hd.dim", [](V&) {}, true},
      {"DIM media type 4", "pc98_2hd.dim", [](V& b) { b[0] = 4; }, false},
      {"DIM media type 9", "pc98_2hd.dim", [](V& b) { b[0] = 9; }, true},
      {"DIM no mark", "pc98_2hd.dim", [](V& b) { b[0xAB] = 'd'; }, false},
      {"DIM shorter than its header", "pc98_2hd.dim", [](V& b) { b.resize(255); }, false},
      {"NHD as it is", "pc98_hd.nhd", [](V&) {}, true},
      {"NHD header size past the end", "pc98_hd.nhd",
       [](V& b) { Put32(b, 0x110, static_cast<uint32_t>(b.size() + 1)); }, false},
      {"NHD header size inside its fields", "pc98_hd.nhd", [](V& b) { Put32(b, 0x110, 0x100); },
       false},
      {"NHD sector size 300", "pc98_hd.nhd", [](V& b) { Put16(b, 0x11C, 300); }, false},
      {"NHD sector size 4096", "pc98_hd.nhd", [](V& b) { Put16(b, 0x11C, 4096); }, false},
      {"NHD no heads", "pc98_hd.nhd", [](V& b) { Put16(b, 0x118, 0); }, false},
      {"NHD no sectors a track", "pc98_hd.nhd", [](V& b) { Put16(b, 0x11A, 0); }, false},
      {"NHD no cylinders", "pc98_hd.nhd", [](V& b) { Put32(b, 0x114, 0); }, false},
      {"NHD a product that overflows", "pc98_hd.nhd",
       [](V& b) {
         Put32(b, 0x114, 0xFFFFFFFF);
         Put16(b, 0x118, 0xFFFF);
         Put16(b, 0x11A, 0xFFFF);
         Put16(b, 0x11C, 2048);
       },
       false},
      {"NHD longer than the file: cut", "pc98_hd.nhd", [](V& b) { Put32(b, 0x114, 100000); }, true},
      {"HDI as it is", "pc98_hd.hdi", [](V&) {}, true},
      {"HDI header size huge", "pc98_hd.hdi", [](V& b) { Put32(b, 8, 0xFFFFFFFF); }, false},
      {"HDI data size one over", "pc98_hd.hdi",
       [](V& b) { Put32(b, 12, static_cast<uint32_t>(b.size() - 4096 + 1)); }, false},
      {"HDI product right only modulo 2^32", "pc98_hd.hdi",
       [](V& b) { Put32(b, 28, 3 + (1u << 22)); }, false},
      {"HDI sector size 128, which multiplies out", "pc98_hd.hdi",
       [](V& b) {
         Put32(b, 16, 128);
         Put32(b, 20, 33 * 8);
       },
       false},
      {"HDI of a floppy's geometry", "pc98_hd.hdi",
       [](V& b) {
         Put32(b, 20, 33 * 4);
         Put32(b, 24, 2);
       },
       false},
      {"THD as it is", "pc98_hd.thd", [](V&) {}, true},
      {"THD one cylinder more", "pc98_hd.thd", [](V& b) { Put16(b, 0, 7); }, false},
      {"THD no cylinders", "pc98_hd.thd", [](V& b) { Put16(b, 0, 0); }, false},
      {"THD a byte more", "pc98_hd.thd", [](V& b) { b.push_back(0); }, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = ReadWholeFile(FixturePath(c.base));
    c.change(bytes);
    MemoryByteSource source(bytes.data(), bytes.size());
    std::string base = c.base;
    bool kind = false;
    if (base == "pc98_2hd.nfd") kind = MakeNfdR0Image(source) != nullptr;
    if (base == "pc98_2hd_r1.nfd") kind = MakeNfdR1Image(source) != nullptr;
    if (base == "pc98_2hd.dim") kind = MakeDimImage(source) != nullptr;
    if (base == "pc98_hd.nhd") kind = FindNhdDisk(source).has_value();
    if (base == "pc98_hd.hdi") kind = FindHdiDisk(source).has_value();
    if (base == "pc98_hd.thd") kind = FindThdDisk(source).has_value();
    EXPECT_EQ(kind, c.kind) << c.what;
  }
}

}  // namespace
}  // namespace zonpel::testing
