// The small rules under the images, each at the edges where a changed comparison shows: the
// boot sector's validity, the 0x55 0xAA mark of an MBR, the automatic choice of a FAT
// partition, NFD's sector size code, the decimal settings of a drive.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "host_drive_fixture.h"
#include "images/boot_sector.h"
#include "images/drive_settings.h"
#include "images/image_fields.h"
#include "images/image_kinds.h"
#include "images/image_look.h"
#include "images/nfd.h"
#include "images/pc98_images.h"

namespace zonpel::testing {
namespace {

using Sector = std::vector<uint8_t>;

// The parameter block of a 1.44 MB floppy: 2880 sectors, of which 33 before the data.
Sector FloppyBootSector() {
  Sector b(512, 0);
  Put16(b, 0x0B, 512);
  b[0x0D] = 1;
  Put16(b, 0x0E, 1);
  b[0x10] = 2;
  Put16(b, 0x11, 224);
  Put16(b, 0x13, 2880);
  Put16(b, 0x16, 9);
  b[510] = 0x55;
  b[511] = 0xAA;
  return b;
}

TEST(ImageRules, BootSectorValidityAtEachBound) {
  using Change = std::function<void(Sector&)>;
  const struct {
    const char* what;
    Change change;
    bool valid;
    uint32_t clusters;
  } cases[] = {
      {"a floppy's", [](Sector&) {}, true, 2847},
      {"128-byte sectors", [](Sector& b) { Put16(b, 0x0B, 128); }, true, 2880 - 1 - 18 - 56},
      {"256-byte sectors", [](Sector& b) { Put16(b, 0x0B, 256); }, true, 2880 - 1 - 18 - 28},
      {"1024-byte sectors", [](Sector& b) { Put16(b, 0x0B, 1024); }, true, 2880 - 1 - 18 - 7},
      {"2048-byte sectors", [](Sector& b) { Put16(b, 0x0B, 2048); }, true, 2880 - 1 - 18 - 4},
      {"4096-byte sectors", [](Sector& b) { Put16(b, 0x0B, 4096); }, true, 2880 - 1 - 18 - 2},
      {"0-byte sectors", [](Sector& b) { Put16(b, 0x0B, 0); }, false, 0},
      {"64-byte sectors", [](Sector& b) { Put16(b, 0x0B, 64); }, false, 0},
      {"513-byte sectors", [](Sector& b) { Put16(b, 0x0B, 513); }, false, 0},
      {"3072-byte sectors", [](Sector& b) { Put16(b, 0x0B, 3072); }, false, 0},
      {"8192-byte sectors", [](Sector& b) { Put16(b, 0x0B, 8192); }, false, 0},
      {"2 sectors a cluster", [](Sector& b) { b[0x0D] = 2; }, true, 1423},
      {"128 sectors a cluster", [](Sector& b) { b[0x0D] = 128; }, true, 22},
      {"0 sectors a cluster", [](Sector& b) { b[0x0D] = 0; }, false, 0},
      {"3 sectors a cluster", [](Sector& b) { b[0x0D] = 3; }, false, 0},
      {"6 sectors a cluster", [](Sector& b) { b[0x0D] = 6; }, false, 0},
      {"255 sectors a cluster", [](Sector& b) { b[0x0D] = 255; }, false, 0},
      {"no reserved sector", [](Sector& b) { Put16(b, 0x0E, 0); }, false, 0},
      {"no FAT", [](Sector& b) { b[0x10] = 0; }, false, 0},
      {"one FAT", [](Sector& b) { b[0x10] = 1; }, true, 2856},
      {"one root entry, still a sector", [](Sector& b) { Put16(b, 0x11, 1); }, true, 2860},
      {"no root entry", [](Sector& b) { Put16(b, 0x11, 0); }, true, 2861},
      {"room for one cluster", [](Sector& b) { Put16(b, 0x13, 34); }, true, 1},
      {"room for none", [](Sector& b) { Put16(b, 0x13, 33); }, false, 0},
      {"fewer sectors than the FATs", [](Sector& b) { Put16(b, 0x13, 10); }, false, 0},
      {"one cluster of two sectors needs both",
       [](Sector& b) {
         b[0x0D] = 2;
         Put16(b, 0x13, 34);
       },
       false, 0},
      {"the 32-bit count when the 16-bit one is 0",
       [](Sector& b) {
         Put16(b, 0x13, 0);
         Put32(b, 0x20, 70000);
       },
       true, 70000 - 33},
      {"the 32-bit FAT size when the 16-bit one is 0",
       [](Sector& b) {
         Put16(b, 0x16, 0);
         Put32(b, 0x24, 100);
       },
       true, 2880 - 1 - 200 - 14},
      {"no sectors at all", [](Sector& b) { Put16(b, 0x13, 0); }, false, 0},
  };
  for (const auto& c : cases) {
    Sector b = FloppyBootSector();
    c.change(b);
    BootSector boot;
    boot.TotalSectors = 12345;  // left as it is when not valid
    EXPECT_EQ(ParseBootSector(b.data(), b.size(), boot), c.valid) << c.what;
    if (c.valid) {
      EXPECT_EQ(DataClusters(boot), c.clusters) << c.what;
    } else {
      EXPECT_EQ(boot.TotalSectors, 12345u) << c.what;
    }
  }
  // The fields end at byte 0x28: fewer bytes are no boot sector.
  Sector b = FloppyBootSector();
  BootSector boot;
  EXPECT_TRUE(ParseBootSector(b.data(), kBootSectorFieldsSize, boot));
  EXPECT_FALSE(ParseBootSector(b.data(), kBootSectorFieldsSize - 1, boot));
}

// A disk of 64 sectors whose MBR names partition 1 (type given) at sector 8 and partition 2
// (FAT12) at sector 32, each holding a floppy's boot sector.
Sector MbrDisk(uint8_t firstType, uint32_t firstStart = 8) {
  Sector disk(64 * 512, 0);
  const Sector boot = FloppyBootSector();
  std::copy(boot.begin(), boot.end(), disk.begin() + 8 * 512);
  std::copy(boot.begin(), boot.end(), disk.begin() + 32 * 512);
  disk[kMbrTable + 4] = firstType;
  Put32(disk, kMbrTable + 8, firstStart);
  Put32(disk, kMbrTable + 12, 16);
  disk[kMbrTable + 16 + 4] = 0x01;
  Put32(disk, kMbrTable + 16 + 8, 32);
  Put32(disk, kMbrTable + 16 + 12, 16);
  disk[510] = 0x55;
  disk[511] = 0xAA;
  return disk;
}

TEST(ImageRules, AnMbrNeedsBothBytesOfItsMark) {
  const struct {
    const char* what;
    uint8_t first, second;
    bool mbr;
  } cases[] = {
      {"0x55 0xAA", 0x55, 0xAA, true},
      {"0x55 0x00", 0x55, 0x00, false},
      {"0x00 0xAA", 0x00, 0xAA, false},
      {"0xAA 0x55", 0xAA, 0x55, false},
  };
  for (const auto& c : cases) {
    Sector disk = MbrDisk(0x83);
    disk[510] = c.first;
    disk[511] = c.second;
    MemoryByteSource source(disk.data(), disk.size());
    EXPECT_EQ(HasMbr(source, 0), c.mbr) << c.what;
    EXPECT_EQ(FindMbrPartition(source, 0, disk.size(), 512, 2).has_value(), c.mbr) << c.what;
    // Only the table's own entries, not the FAT one behind it, say what the disk looks like.
    disk[kMbrTable + 16 + 4] = 0x83;
    ImageFile file;
    file.Source = &source;
    EXPECT_EQ(LookOfImage(file), c.mbr ? ImageLook::PartitionTableNoFat : ImageLook::Unknown)
        << c.what;
  }
  // A FAT boot sector with the mark is a volume, not a partition table.
  Sector volume = FloppyBootSector();
  volume.resize(64 * 512, 0);
  MemoryByteSource source(volume.data(), volume.size());
  EXPECT_FALSE(HasMbr(source, 0));
  ImageFile file;
  file.Source = &source;
  EXPECT_EQ(LookOfImage(file), ImageLook::Unknown);
}

// Without a number, the drive is the first entry that names a part of the disk AND has a
// FAT type: an entry that has only one of the two is passed over.
TEST(ImageRules, TheFatPartitionChosenIsOneThatExistsAndIsFat) {
  const struct {
    const char* what;
    uint8_t type;
    uint32_t start;
    uint64_t chosen;  // the first byte of the partition taken
  } cases[] = {
      {"a FAT first entry", 0x06, 8, 8 * 512},
      {"a first entry that is no FAT", 0x83, 8, 32 * 512},
      {"a FAT type with no start", 0x06, 0, 32 * 512},
      {"a FAT type past the disk", 0x06, 64, 32 * 512},
  };
  for (const auto& c : cases) {
    Sector disk = MbrDisk(c.type, c.start);
    MemoryByteSource source(disk.data(), disk.size());
    std::optional<DiskPart> part = FindMbrPartition(source, 0, disk.size(), 512, 0);
    ASSERT_TRUE(part) << c.what;
    EXPECT_EQ(part->Start, c.chosen) << c.what;
  }
  // Each primary entry by its number, 1 to 4 (entry 4 a copy of entry 1); numbers no MBR
  // has.
  Sector disk = MbrDisk(0x06);
  std::copy(disk.begin() + kMbrTable, disk.begin() + kMbrTable + 16,
            disk.begin() + kMbrTable + 3 * 16);
  MemoryByteSource source(disk.data(), disk.size());
  const std::pair<int, uint64_t> numbered[] = {{1, 8 * 512}, {2, 32 * 512}, {4, 8 * 512}};
  for (auto [number, start] : numbered) {
    std::optional<DiskPart> part = FindMbrPartition(source, 0, disk.size(), 512, number);
    ASSERT_TRUE(part) << number;
    EXPECT_EQ(part->Start, start) << number;
    EXPECT_EQ(part->Length, 16u * 512) << number;
  }
  for (int number : {-1, 3, 5, kMaxPartitionNumber, kMaxPartitionNumber + 1}) {
    EXPECT_FALSE(FindMbrPartition(source, 0, disk.size(), 512, number)) << number;
  }

  // Entry 3 an extended partition of sectors 40 to 47: its record names drive 5 (sector 41)
  // and links to a record just past its end (sector 48), which is not followed; its last
  // sector (47) holds a record too.
  Sector chained = MbrDisk(0x06);
  chained[kMbrTable + 32 + 4] = 0x05;
  Put32(chained, kMbrTable + 32 + 8, 40);
  Put32(chained, kMbrTable + 32 + 12, 8);
  for (uint32_t record : {40u, 47u, 48u}) {
    uint8_t* ebr = chained.data() + record * 512;
    ebr[kMbrTable + 4] = 0x01;
    ebr[kMbrTable + 8] = 1;
    ebr[kMbrTable + 12] = 4;
    ebr[510] = 0x55;
    ebr[511] = 0xAA;
  }
  Put32(chained, 40 * 512 + kMbrTable + 16 + 8, 8);
  MemoryByteSource logical(chained.data(), chained.size());
  std::optional<DiskPart> five = FindMbrPartition(logical, 0, chained.size(), 512, 5);
  ASSERT_TRUE(five);
  EXPECT_EQ(five->Start, 41u * 512);
  EXPECT_FALSE(FindMbrPartition(logical, 0, chained.size(), 512, 6));
  Put32(chained, 40 * 512 + kMbrTable + 16 + 8, 7);  // the last sector inside: followed
  std::optional<DiskPart> six = FindMbrPartition(logical, 0, chained.size(), 512, 6);
  ASSERT_TRUE(six);
  EXPECT_EQ(six->Start, 48u * 512);
  EXPECT_FALSE(FindMbrPartition(source, 0, disk.size(), 0, 1)) << "sectors of 0 bytes";
}

// The same for a PC-98 table: entry 1 has a FAT system but lies past the disk.
TEST(ImageRules, ThePc98PartitionChosenIsOneThatExistsAndIsFat) {
  std::vector<uint8_t> base = ReadWholeFile(FixturePath("pc98_hd.thd"));
  const size_t entry1 = 256 + 256, entry2 = entry1 + 32;
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
    bool chosen2;  // partition 2 is the drive; else partition 1
  } cases[] = {
      {"a first entry that is no FAT", [](std::vector<uint8_t>&) {}, true},
      {"a FAT first entry", [&](std::vector<uint8_t>& b) { b[entry1 + 1] = 0x81; }, false},
      {"a FAT first entry past the disk",
       [&](std::vector<uint8_t>& b) {
         b[entry1 + 1] = 0x81;
         Put16(b, entry1 + 10, 6);
       },
       true},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = base;
    c.change(bytes);
    MemoryByteSource source(bytes.data(), bytes.size());
    std::optional<HardDisk> disk = FindThdDisk(source);
    ASSERT_TRUE(disk) << c.what;
    std::optional<DiskPart> chosen = FindPc98Partition(source, *disk, 0);
    std::optional<DiskPart> two = FindPc98Partition(source, *disk, 2);
    std::optional<DiskPart> one = FindPc98Partition(source, *disk, 1);
    ASSERT_TRUE(chosen && two) << c.what;
    EXPECT_EQ(chosen->Start, c.chosen2 ? two->Start : one->Start) << c.what;
    EXPECT_NE(bytes[entry2 + 1], 0) << c.what;
  }
  MemoryByteSource source(base.data(), base.size());
  std::optional<HardDisk> disk = FindThdDisk(source);
  ASSERT_TRUE(disk);
  EXPECT_FALSE(FindPc98Partition(source, *disk, -1));
  // A table whose only entry is the first, a partition that is no FAT: still a PC-98 table,
  // its partition 1 the drive's when asked for, and the disk looks like one with no FAT.
  {
    std::vector<uint8_t> bytes = base;
    bytes[entry2 + 1] = 0;
    MemoryByteSource only(bytes.data(), bytes.size());
    EXPECT_TRUE(HasPc98Table(only, *disk));
    EXPECT_TRUE(OpenHardDisk(only, *disk, 1));
    EXPECT_FALSE(FindPc98Partition(only, *disk, 0));
    ImageFile file;
    file.Source = &only;
    EXPECT_EQ(LookOfHardDisk(file, ImageKind::Thd), ImageLook::Pc98TableNoFat);
  }
  // An entry that starts at the disk's very end names nothing, however far it claims to go.
  const uint64_t sectors = disk->Length / disk->SectorSize;
  const uint64_t cylinder = uint64_t{disk->Heads} * disk->SectorsPerTrack;
  ASSERT_EQ(sectors % cylinder, 0u);
  for (uint64_t start : {sectors - cylinder, sectors}) {
    std::vector<uint8_t> bytes = base;
    Put16(bytes, entry2 + 10, static_cast<uint32_t>(start / cylinder));
    bytes[entry2 + 8] = bytes[entry2 + 9] = 0;
    Put16(bytes, entry2 + 14, 0xFFFF);
    MemoryByteSource at(bytes.data(), bytes.size());
    std::optional<DiskPart> part = FindPc98Partition(at, *disk, 2);
    EXPECT_EQ(part.has_value(), start < sectors) << start;
    if (part) {
      EXPECT_EQ(part->Length, cylinder * disk->SectorSize);
    }
  }
  // A table of 256-byte sectors holds 8 entries: the ninth is none, whatever follows.
  std::vector<uint8_t> bytes = base;
  std::copy(bytes.begin() + entry2, bytes.begin() + entry2 + 32, bytes.begin() + entry1 + 8 * 32);
  MemoryByteSource copied(bytes.data(), bytes.size());
  EXPECT_FALSE(FindPc98Partition(copied, *disk, 9));
}

// --info names a PC-98 partition by its 16 bytes of name, without the blanks and NULs that
// pad it at the end.
TEST(ImageRules, APc98PartitionsNameLosesItsPaddingOnly) {
  std::vector<uint8_t> base = ReadWholeFile(FixturePath("pc98_hd.thd"));
  const size_t name2 = 256 + 256 + 32 + 16;
  const struct {
    std::string bytes;  // 16
    std::string note;
  } cases[] = {
      {std::string("DOS", 3) + std::string(13, ' '), "DOS"},
      {std::string("DOS", 3) + std::string(13, '\0'), "DOS"},
      {std::string("DOS \0 \0", 7) + std::string(9, ' '), "DOS"},
      {std::string(" DOS  A", 7) + std::string(9, '\0'), " DOS  A"},
      {std::string(16, ' '), ""},
      {"0123456789ABCDEF", "0123456789ABCDEF"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.bytes.size(), 16u);
    std::vector<uint8_t> bytes = base;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + name2);
    MemoryByteSource source(bytes.data(), bytes.size());
    std::optional<HardDisk> disk = FindThdDisk(source);
    ASSERT_TRUE(disk);
    auto image = OpenHardDisk(source, *disk, 2);
    ASSERT_TRUE(image);
    std::string named = "(none)";
    for (const ImageNote& note : image->Notes()) {
      if (note.Name == "partition 2 name") named = note.Value;
    }
    EXPECT_EQ(named, c.note) << ::testing::PrintToString(c.bytes);
  }
}

// --info names a D88 disk's media byte by its word, and the byte itself.
TEST(ImageRules, D88MediaBytesByTheirNames) {
  const std::vector<uint8_t> base = ReadWholeFile(FixturePath("floppy144.d88"));
  const std::pair<uint8_t, const char*> media[] = {
      {0x00, "2D (0x00)"},      {0x10, "2DD (0x10)"},     {0x20, "2HD (0x20)"},
      {0x30, "1D (0x30)"},      {0x40, "1DD (0x40)"},     {0x50, "unknown (0x50)"},
      {0x11, "unknown (0x11)"}, {0xFF, "unknown (0xFF)"},
  };
  for (auto [byte, said] : media) {
    std::vector<uint8_t> bytes = base;
    bytes[0x1B] = byte;
    MemoryByteSource source(bytes.data(), bytes.size());
    ImageFile file;
    file.Source = &source;
    auto image = OpenDiskImage(file, DriveChoice{});
    ASSERT_TRUE(image) << said;
    std::string note = "(none)";
    for (const ImageNote& n : image->Notes()) {
      if (n.Name == "d88 media") note = n.Value;
    }
    EXPECT_EQ(note, said);
  }
}

// An NFD sector ID's N gives 128 << N bytes, up to N = 7; a larger N is no NFD.
TEST(ImageRules, NfdSizeCodesUpTo7) {
  constexpr size_t kR0Id = 0x120 + 2 * 16, kR1Id = 0x3C0 + 16 + 2 * 16;  // logical sector 4
  const struct {
    const char* name;
    size_t id;
  } images[] = {{"pc98_2hd.nfd", kR0Id}, {"pc98_2hd_r1.nfd", kR1Id}};
  for (const auto& image : images) {
    for (uint8_t n : {0, 3, 6, 7, 8, 9, 255}) {
      std::vector<uint8_t> bytes = ReadWholeFile(FixturePath(image.name));
      ASSERT_EQ(bytes[image.id + 3], 3) << image.name;  // 1024 bytes
      bytes[image.id + 3] = n;
      MemoryByteSource source(bytes.data(), bytes.size());
      auto disk = image.id == kR0Id ? MakeNfdR0Image(source) : MakeNfdR1Image(source);
      EXPECT_EQ(disk != nullptr, n <= 7) << image.name << " N=" << int{n};
      if (disk) {
        EXPECT_EQ(disk->SectorSize(4), 128u << n) << image.name << " N=" << int{n};
      }
    }
  }
}

// An NFD r1 track's block lies after the table of the 164 tracks' places and inside the file.
TEST(ImageRules, NfdR1TrackBlocksLieBetweenTheTableAndTheEnd) {
  std::vector<uint8_t> base = ReadWholeFile(FixturePath("pc98_2hd_r1.nfd"));
  const size_t track1 = kNfdTableStart + 4;  // where track 1's block is
  const uint64_t tableEnd = kNfdTableStart + 4 * 164;
  const struct {
    const char* what;
    uint64_t at;
    bool image;
  } cases[] = {
      {"as it is", le32(base.data() + track1), true},
      {"inside the table", tableEnd - 16, false},
      {"its header past the end", base.size() - 15, false},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = base;
    Put32(bytes, track1, static_cast<uint32_t>(c.at));
    MemoryByteSource source(bytes.data(), bytes.size());
    EXPECT_EQ(MakeNfdR1Image(source) != nullptr, c.image) << c.what;
  }
}

// --info's line of a track names each sector's stored status and how often its data is
// stored (NFD r1 keeps retries).
TEST(ImageRules, ATrackLineNamesEachStatusAndTheCopies) {
  constexpr size_t kR0Id = 0x120 + 2 * 16, kR1Id = 0x3C0 + 16 + 2 * 16;  // R 5 of track 0
  constexpr size_t kRetry = 10;  // an r1 sector ID's retry count
  const struct {
    uint8_t status;
    const char* said;  // nullptr: nothing said of R 5
  } statuses[] = {
      {0x00, nullptr},
      {0xA0, "R 5: status A0 (ID CRC error)"},
      {0xB0, "R 5: status B0 (CRC error)"},
      {0xE0, "R 5: status E0 (no address mark)"},
      {0xF0, "R 5: status F0 (no data mark)"},
      {0x10, "R 5: status 10 (unreadable)"},
  };
  auto trackZero = [](const DiskImage& image) {
    for (const ImageNote& note : image.Notes()) {
      if (note.Name == "track 0/0") return note.Value;
    }
    return std::string();
  };
  for (const auto& c : statuses) {
    std::vector<uint8_t> bytes = ReadWholeFile(FixturePath("pc98_2hd.nfd"));
    bytes[kR0Id + 6] = c.status;
    MemoryByteSource source(bytes.data(), bytes.size());
    auto image = MakeNfdR0Image(source);
    ASSERT_TRUE(image);
    const std::string line = trackZero(*image);
    ASSERT_FALSE(line.empty());
    if (c.said == nullptr) {
      EXPECT_EQ(line.find("R 5:"), std::string::npos) << line;
    } else {
      EXPECT_NE(line.find(c.said), std::string::npos) << line;
    }
  }
  for (uint8_t retries : {0, 1, 2}) {
    std::vector<uint8_t> bytes = ReadWholeFile(FixturePath("pc98_2hd_r1.nfd"));
    ASSERT_EQ(bytes[kR1Id + 2], 5);
    ASSERT_EQ(bytes[kR1Id + kRetry], 0);
    bytes[kR1Id + kRetry] = retries;
    MemoryByteSource source(bytes.data(), bytes.size());
    auto image = MakeNfdR1Image(source);
    ASSERT_TRUE(image) << int{retries};
    const std::string line = trackZero(*image);
    const std::string copies = "stored " + std::to_string(retries + 1) + " times";
    EXPECT_EQ(line.find(copies) != std::string::npos, retries > 0) << line;
  }
}

// A refused image is called a PC-98 hard disk when its sector 1 (of 512 or 256 bytes)
// starts with an entry such disks hold: a boot byte, a FAT system, sector and head numbers
// below 64, an end not before the start, a printable name that is not all blanks.
TEST(ImageRules, APc98TableEntryIsKnownByEachOfItsFields) {
  using Entry = std::function<void(uint8_t*)>;
  const struct {
    const char* what;
    Entry change;
    bool table;
  } cases[] = {
      {"as such disks hold it", [](uint8_t*) {}, true},
      {"no boot byte", [](uint8_t* e) { e[0] = 0; }, false},
      {"a system that is no FAT", [](uint8_t* e) { e[1] = 0x84; }, false},
      {"start sector 63", [](uint8_t* e) { e[8] = 63; }, true},
      {"start sector 64", [](uint8_t* e) { e[8] = 64; }, false},
      {"start head 64", [](uint8_t* e) { e[9] = 64; }, false},
      {"end sector 64", [](uint8_t* e) { e[12] = 64; }, false},
      {"end head 64", [](uint8_t* e) { e[13] = 64; }, false},
      {"end head 63", [](uint8_t* e) { e[13] = 63; }, true},
      {"ending in its first cylinder", [](uint8_t* e) { e[14] = 2; }, true},
      {"ending before it starts", [](uint8_t* e) { e[14] = 1; }, false},
      {"a control character in the name", [](uint8_t* e) { e[20] = 0x1F; }, false},
      {"a DEL in the name", [](uint8_t* e) { e[31] = 0x7F; }, false},
      {"a name of blanks", [](uint8_t* e) { std::memset(e + 16, ' ', 16); }, false},
      {"a name of one letter", [](uint8_t* e) { std::memset(e + 17, ' ', 15); }, true},
  };
  for (size_t sector : {512, 256}) {
    for (const auto& c : cases) {
      std::vector<uint8_t> image(4096, 0);
      uint8_t* e = image.data() + sector;
      e[0] = 0x80;
      e[1] = 0x81;
      e[8] = 0, e[9] = 1, e[10] = 2;  // sector, head, cylinder of the start
      e[12] = 32, e[13] = 7, e[14] = 9;
      std::memcpy(e + 16, "MS-DOS 6.20     ", 16);
      c.change(e);
      MemoryByteSource source(image.data(), image.size());
      ImageFile file;
      file.Source = &source;
      EXPECT_EQ(LookOfImage(file) == ImageLook::Pc98PartitionTable, c.table)
          << c.what << ", sectors of " << sector;
    }
  }
}

// The partition types taken for FAT, of all 256: MBR types 0x01, 0x04, 0x06, 0x0B, 0x0C,
// 0x0E; PC-98 systems 0x01, 0x11, 0x21, 0x61, each with or without the active bit 0x80.
TEST(ImageRules, TheFatTypesOfBothTablesAndNoOthers) {
  for (unsigned type = 0; type < 256; ++type) {
    const uint8_t t = static_cast<uint8_t>(type);
    const bool mbr = t == 0x01 || t == 0x04 || t == 0x06 || t == 0x0B || t == 0x0C || t == 0x0E;
    const uint8_t system = t & 0x7F;
    const bool pc98 = system == 0x01 || system == 0x11 || system == 0x21 || system == 0x61;
    EXPECT_EQ(IsMbrFatType(t), mbr) << std::hex << type;
    EXPECT_EQ(IsPc98FatSystem(t), pc98) << std::hex << type;
  }
}

// Digits only, within the bounds; numbers past 32 bits never wrap round into them.
TEST(ImageRules, DecimalSettingsTakeEveryDigitAndNothingElse) {
  const struct {
    const char* text;
    uint32_t value;
    bool bad;
  } cases[] = {
      {nullptr, 0, false},
      {"", 0, false},
      {"1", 1, false},
      {"9", 9, false},
      {"19", 19, false},
      {"0090", 90, false},
      {"0", 0, true},
      {"65535", 65535, false},
      {"65536", 0, true},
      {"4294967296", 0, true},
      {"4294967297", 0, true},
      {"4295032831", 0, true},
      {"99999999999999999999", 0, true},
      {"1a", 0, true},
      {" 1", 0, true},
      {"1 ", 0, true},
      {"/", 0, true},
      {":", 0, true},
      {"-1", 0, true},
      {"+1", 0, true},
  };
  for (const auto& c : cases) {
    Setting s = ReadSetting(c.text, 1, 65535);
    const char* shown = c.text == nullptr ? "unset" : c.text;
    EXPECT_EQ(s.Value, c.value) << shown;
    EXPECT_EQ(s.Bad, c.bad) << shown;
  }
  const struct {
    const char* text;
    bool ok;
    uint64_t value;
  } offsets[] = {
      {"", false, 0},
      {"0", true, 0},
      {"9", true, 9},
      {"1909", true, 1909},
      {"18446744073709551615", true, UINT64_MAX},
      {"18446744073709551616", false, 0},
      {"99999999999999999999", false, 0},
      {"1x", false, 0},
      {"/", false, 0},
      {":", false, 0},
  };
  for (const auto& o : offsets) {
    uint64_t value = 7;
    EXPECT_EQ(ParseOffset(o.text, value), o.ok) << o.text;
    if (o.ok) {
      EXPECT_EQ(value, o.value) << o.text;
    }
  }
}

}  // namespace
}  // namespace zonpel::testing
