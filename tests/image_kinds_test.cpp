// Drives over D88, FDI and partitioned whole-disk images: the same sectors as the raw
// images they were made from, the D88 status rules, partition choice, and headers whose
// fields lie.
#include "images/image_kinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "host_drive_fixture.h"

namespace zonpel::testing {
namespace {

constexpr size_t kGuard = 64;

// The kind that the image at path opens as, or nothing when it makes no drive.
std::optional<ImageKind> KindOf(const std::string& path, int partition = 0) {
  if (!std::filesystem::is_regular_file(path)) return std::nullopt;
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  MemoryByteSource source(bytes.data(), bytes.size());
  ImageFile file;
  file.Source = &source;
  DriveChoice choice;
  choice.Partition = partition;
  std::unique_ptr<DiskImage> image = OpenDiskImage(file, choice);
  if (!image) return std::nullopt;
  return image->Kind();
}

// One read of drive A: into a buffer with a guard behind it. Returns status and bytes; the
// guard must stay as it was.
struct Read {
  int status;
  std::vector<uint8_t> buffer;
};
Read ReadA(HostDrives& drives, uint16_t sector, size_t bufferSize = 2048) {
  Read r{0, std::vector<uint8_t>(bufferSize + kGuard, kUntouched)};
  r.status = drives.AbsoluteDiskRead(0, sector, 1, r.buffer.data(), bufferSize);
  for (size_t i = bufferSize; i < r.buffer.size(); ++i) {
    EXPECT_EQ(r.buffer[i], kUntouched) << "written past the buffer, sector " << sector;
  }
  r.buffer.resize(bufferSize);
  return r;
}

bool Untouched(const std::vector<uint8_t>& buffer) {
  return buffer == std::vector<uint8_t>(buffer.size(), kUntouched);
}

// Bytes [from, from + size) of raw followed by untouched bytes up to the buffer's size.
bool Holds(const std::vector<uint8_t>& buffer, const std::vector<uint8_t>& raw, size_t from,
           size_t size) {
  if (std::memcmp(buffer.data(), raw.data() + from, size) != 0) return false;
  for (size_t i = size; i < buffer.size(); ++i) {
    if (buffer[i] != kUntouched) return false;
  }
  return true;
}

struct SameSectorsCase {
  const char* image;
  const char* raw;
  ImageKind kind;
  uint32_t sectors;
  size_t sectorSize;
};

TEST(ImageKindsTest, EmulatorImagesDeliverTheRawSectors) {
  const SameSectorsCase cases[] = {
      {"floppy144.d88", "floppy144.img", ImageKind::D88, 2880, 512},
      {"floppy144.fdi", "floppy144.img", ImageKind::Fdi, 2880, 512},
      {"pc98_2hd.d88", "pc98_2hd.img", ImageKind::D88, 1232, 1024},
      {"pc98_2hd.nfd", "pc98_2hd.img", ImageKind::NfdR0, 1231, 1024},
      {"pc98_2hd_r1.nfd", "pc98_2hd.img", ImageKind::NfdR1, 1231, 1024},
      {"pc98_2hd.dim", "pc98_2hd.img", ImageKind::Dim, 1232, 1024},
      // The FAT partition of the hard disks, at its boot sector's 1024 bytes a sector.
      {"pc98_hd.nhd", "pc98_hd_fat.img", ImageKind::Nhd, 264, 1024},
      {"pc98_hd.hdi", "pc98_hd_fat.img", ImageKind::Hdi, 264, 1024},
      {"pc98_hd.thd", "pc98_hd_fat.img", ImageKind::Thd, 264, 1024},
  };
  for (const SameSectorsCase& c : cases) {
    EXPECT_EQ(KindOf(FixturePath(c.image)), c.kind) << c.image;
    std::vector<uint8_t> raw = ReadWholeFile(FixturePath(c.raw));
    // The NFD images end in a sector with a data CRC status, read on its own below.
    ASSERT_GE(raw.size(), c.sectors * c.sectorSize);
    auto drives = DrivesFrom({{"ZONPEL_DRIVE_A", FixturePath(c.image)}});
    for (uint32_t s = 0; s < c.sectors; ++s) {
      Read r = ReadA(*drives, static_cast<uint16_t>(s));
      ASSERT_EQ(r.status, 0) << c.image << " sector " << s;
      ASSERT_TRUE(Holds(r.buffer, raw, s * c.sectorSize, c.sectorSize))
          << c.image << " sector " << s;
    }
    if (raw.size() != c.sectors * c.sectorSize) continue;
    Read past = ReadA(*drives, static_cast<uint16_t>(c.sectors));
    EXPECT_EQ(past.status, 1) << c.image;
    EXPECT_TRUE(Untouched(past.buffer)) << c.image;
  }
}

TEST(ImageKindsTest, EmulatorImagesAnswerDriveSpaceFromTheirBootSector) {
  struct Case {
    const char* image;
    DriveSpace expected;
  };
  const Case cases[] = {
      // 1232 sectors less 1 reserved, 2 FATs of 2 and 6 of root directory.
      {"pc98_2hd.d88", {1, 0, 1024, 1221}},
      {"pc98_2hd.img", {1, 0, 1024, 1221}},
      {"floppy144.d88", {1, 0, 512, 2847}},
      {"floppy144.fdi", {1, 0, 512, 2847}},
      {"pc98_2hd.nfd", {1, 0, 1024, 1221}},
      {"pc98_2hd_r1.nfd", {1, 0, 1024, 1221}},
      {"pc98_2hd.dim", {1, 0, 1024, 1221}},
      {"pc98_hd_fat.img", {1, 0, 1024, 237}},
      {"pc98_hd.nhd", {1, 0, 1024, 237}},
      {"pc98_hd.hdi", {1, 0, 1024, 237}},
      {"pc98_hd.thd", {1, 0, 1024, 237}},
      // The FAT lies in the first two tracks, all that image holds, and its third sector has
      // a data CRC error: the FAT is never read, free clusters are always 0.
      {"damaged.d88", {1, 0, 512, 2847}},
  };
  for (const Case& c : cases) {
    DriveSpace s = DrivesFrom({{"ZONPEL_DRIVE_A", FixturePath(c.image)}})->QueryDriveSpace(1);
    EXPECT_EQ(s.SectorsPerCluster, c.expected.SectorsPerCluster) << c.image;
    EXPECT_EQ(s.FreeClusters, c.expected.FreeClusters) << c.image;
    EXPECT_EQ(s.BytesPerSector, c.expected.BytesPerSector) << c.image;
    EXPECT_EQ(s.TotalClusters, c.expected.TotalClusters) << c.image;
  }
}

TEST(ImageKindsTest, D88SectorStatus) {
  std::vector<uint8_t> raw = ReadWholeFile(FixturePath("floppy144.img"));
  auto drives = DrivesFrom({{"ZONPEL_DRIVE_A", FixturePath("damaged.d88")}});
  struct Case {
    uint16_t sector;
    int status;
    size_t delivered;
  };
  const Case cases[] = {
      {0, 0, 512}, {1, 0, 512},  // a deleted mark reads like any other sector
      {2, 0, 512}, {3, 1, 512},  // a data CRC error delivers the data and fails
      {4, 0, 512}, {5, 1, 0},    // no address mark: nothing
      {6, 0, 512}, {35, 0, 512}, {36, 1, 0},
  };
  for (const Case& c : cases) {
    Read r = ReadA(*drives, c.sector);
    EXPECT_EQ(r.status, c.status) << "sector " << c.sector;
    EXPECT_TRUE(Holds(r.buffer, raw, c.sector * 512, c.delivered)) << "sector " << c.sector;
  }
  // A sector larger than the buffer: its first bytes, failure.
  Read small = ReadA(*drives, 3, 100);
  EXPECT_EQ(small.status, 1);
  EXPECT_TRUE(Holds(small.buffer, raw, 3 * 512, 100));
  // A forced size reads the first bytes of each sector; more than a sector holds fails.
  auto forced =
      DrivesFrom({{"ZONPEL_DRIVE_A", FixturePath("damaged.d88")}, {"ZONPEL_SECTOR_SIZE_A", "256"}});
  Read part = ReadA(*forced, 2);
  EXPECT_EQ(part.status, 0);
  EXPECT_TRUE(Holds(part.buffer, raw, 2 * 512, 256));
  auto larger = DrivesFrom(
      {{"ZONPEL_DRIVE_A", FixturePath("damaged.d88")}, {"ZONPEL_SECTOR_SIZE_A", "1024"}});
  Read over = ReadA(*larger, 2);
  EXPECT_EQ(over.status, 1);
  EXPECT_TRUE(Holds(over.buffer, raw, 2 * 512, 512));
}

TEST(ImageKindsTest, PartitionOfAWholeDiskImage) {
  std::vector<uint8_t> disk = ReadWholeFile(FixturePath("partitioned.img"));
  struct Case {
    const char* partition;  // ZONPEL_PARTITION_A, nullptr: unset
    uint64_t firstSector;   // of the drive, in 512-byte units of the disk; 0: no drive
    uint64_t sectors;
    DriveSpace space;
  };
  const Case cases[] = {
      // The first partition is not FAT, so the drive is the second, FAT16 with one file.
      {nullptr, 4096, 16384, {1, 0, 512, 16223}},
      {"2", 4096, 16384, {1, 0, 512, 16223}},
      {"3", 20480, 12288, {4, 0, 512, 3057}},
      // Named, a partition of another type is taken as it is.
      {"1", 2048, 2048, kNone},
      {"4", 0, 0, kNone},  // an empty entry
      {"5", 0, 0, kNone},  // no extended partition, so no logical drive
      // Set but not valid: no drive rather than another partition.
      {"x", 0, 0, kNone},
      {"0", 0, 0, kNone},
      {"69", 0, 0, kNone},
      {"", 4096, 16384, {1, 0, 512, 16223}},  // empty: as if unset
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> env = {{"ZONPEL_DRIVE_A", FixturePath("partitioned.img")}};
    if (c.partition != nullptr) env["ZONPEL_PARTITION_A"] = c.partition;
    auto drives = DrivesFrom(env);
    std::string what = c.partition ? c.partition : "unset";
    DriveSpace s = drives->QueryDriveSpace(1);
    EXPECT_EQ(s.SectorsPerCluster, c.space.SectorsPerCluster) << what;
    EXPECT_EQ(s.FreeClusters, c.space.FreeClusters) << what;
    EXPECT_EQ(s.BytesPerSector, c.space.BytesPerSector) << what;
    EXPECT_EQ(s.TotalClusters, c.space.TotalClusters) << what;
    Read first = ReadA(*drives, 0);
    if (c.firstSector == 0) {
      EXPECT_EQ(first.status, 1) << what;
      EXPECT_TRUE(Untouched(first.buffer)) << what;
      continue;
    }
    EXPECT_EQ(first.status, 0) << what;
    EXPECT_TRUE(Holds(first.buffer, disk, c.firstSector * 512, 512)) << what;
    Read last = ReadA(*drives, static_cast<uint16_t>(c.sectors - 1));
    EXPECT_EQ(last.status, 0) << what;
    EXPECT_TRUE(Holds(last.buffer, disk, (c.firstSector + c.sectors - 1) * 512, 512)) << what;
    // The partition ends the drive, though the disk goes on.
    Read past = ReadA(*drives, static_cast<uint16_t>(c.sectors));
    EXPECT_EQ(past.status, 1) << what;
    EXPECT_TRUE(Untouched(past.buffer)) << what;
  }
  EXPECT_EQ(KindOf(FixturePath("partitioned.img")), ImageKind::Partition);
  EXPECT_EQ(KindOf(FixturePath("floppy144.img")), ImageKind::Raw);
}

// Some writers keep a track table of 160 entries; the first track then starts at 0x2A0,
// inside the usual header, and the image still reads as the disk it holds.
TEST(ImageKindsTest, D88WithATableOf160Tracks) {
  std::vector<uint8_t> bytes = ReadWholeFile(FixturePath("floppy144.d88"));
  std::vector<uint8_t> raw = ReadWholeFile(FixturePath("floppy144.img"));
  ASSERT_GT(bytes.size(), 0x2B0u);
  bytes.erase(bytes.begin() + 0x2A0, bytes.begin() + 0x2B0);  // entries 160 to 163, all 0
  Put32(bytes, 0x1C, static_cast<uint32_t>(bytes.size()));
  for (size_t at = 0x20; at < 0x2A0; at += 4) {
    uint32_t offset = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
    if (offset != 0) Put32(bytes, at, offset - 0x10);
  }
  ScratchDirectory dir;
  WriteWholeFile(dir.File("short.d88"), bytes);
  EXPECT_EQ(KindOf(dir.File("short.d88")), ImageKind::D88);
  auto drives = DrivesFrom({{"ZONPEL_DRIVE_A", dir.File("short.d88")}});
  for (uint16_t sector : {0, 1, 17, 18, 2879}) {
    Read r = ReadA(*drives, sector, 512);
    EXPECT_EQ(r.status, 0) << sector;
    EXPECT_TRUE(Holds(r.buffer, raw, size_t{sector} * 512, 512)) << sector;
  }
  EXPECT_EQ(ReadA(*drives, 2880).status, 1);
  EXPECT_EQ(drives->QueryDriveSpace(1).TotalClusters, 2847);
}

// A fixture with some header fields changed, and what it then opens as.
struct LyingHeader {
  const char* what;
  const char* base;
  std::function<void(std::vector<uint8_t>&)> change;
  std::optional<ImageKind> kind;  // nothing: no drive
  int partition = 0;
};

// Offsets in floppy144.d88: the first sector header of track 0 and the last of all.
constexpr size_t kD88FirstSector = 0x2B0;
constexpr size_t kD88LastSector = 0x2B0 + (2880 - 1) * (16 + 512);
constexpr size_t kPartitionEntry2 = 446 + 16;
constexpr size_t kPartitionEntry3 = 446 + 32;

TEST(ImageKindsTest, LyingHeadersNeverReadOutsideTheFile) {
  using V = std::vector<uint8_t>;
  const size_t d88Size = ReadWholeFile(FixturePath("floppy144.d88")).size();
  const LyingHeader cases[] = {
      {"D88 as it is", "floppy144.d88", [](V&) {}, ImageKind::D88},
      {"D88 disk size one short", "floppy144.d88",
       [&](V& b) { Put32(b, 0x1C, static_cast<uint32_t>(d88Size - 1)); }, ImageKind::Raw},
      {"D88 disk size one over", "floppy144.d88",
       [&](V& b) { Put32(b, 0x1C, static_cast<uint32_t>(d88Size + 1)); }, ImageKind::Raw},
      {"D88 disk size 0", "floppy144.d88", [](V& b) { Put32(b, 0x1C, 0); }, ImageKind::Raw},
      {"D88 track at the file's end", "floppy144.d88",
       [&](V& b) { Put32(b, 0x20 + 4 * 7, static_cast<uint32_t>(d88Size)); }, ImageKind::Raw},
      {"D88 track far outside", "floppy144.d88", [](V& b) { Put32(b, 0x20, 0xFFFFFFF0); },
       ImageKind::Raw},
      {"D88 track inside the header", "floppy144.d88", [](V& b) { Put32(b, 0x20 + 4 * 5, 0x100); },
       ImageKind::Raw},
      {"D88 track at an odd offset in the header", "floppy144.d88",
       [](V& b) { Put32(b, 0x20 + 4 * 5, 0x2A3); }, ImageKind::Raw},
      {"D88 shorter than its header", "floppy144.d88",
       [](V& b) {
         b.resize(0x100);
         Put32(b, 0x1C, 0x100);
       },
       ImageKind::Raw},
      {"D88 65535 sectors in a track", "floppy144.d88",
       [](V& b) { Put16(b, kD88FirstSector + 4, 0xFFFF); }, ImageKind::D88},
      {"D88 no sectors in a track", "floppy144.d88", [](V& b) { Put16(b, kD88FirstSector + 4, 0); },
       ImageKind::D88},
      {"D88 sector data of 65535 bytes", "floppy144.d88",
       [](V& b) { Put16(b, kD88FirstSector + 0x0E, 0xFFFF); }, ImageKind::D88},
      {"D88 last sector's data past the end", "floppy144.d88",
       [](V& b) { Put16(b, kD88LastSector + 0x0E, 0xFFFF); }, ImageKind::D88},
      {"D88 sector data of 0 bytes", "floppy144.d88",
       [](V& b) { Put16(b, kD88FirstSector + 0x0E, 0); }, ImageKind::D88},
      {"D88 unknown status", "floppy144.d88", [](V& b) { b[kD88FirstSector + 8] = 0xA0; },
       ImageKind::D88},
      {"FDI as it is", "floppy144.fdi", [](V&) {}, ImageKind::Fdi},
      // The same 1474560 bytes in other shapes: one cylinder, one head, one sector a track.
      {"FDI of one cylinder", "floppy144.fdi",
       [](V& b) {
         Put32(b, 20, 1440);
         Put32(b, 28, 1);
       },
       ImageKind::Fdi},
      {"FDI of one head", "floppy144.fdi",
       [](V& b) {
         Put32(b, 20, 36);
         Put32(b, 24, 1);
       },
       ImageKind::Fdi},
      {"FDI of one sector a track", "floppy144.fdi",
       [](V& b) {
         Put32(b, 16, 8192);
         Put32(b, 20, 1);
         Put32(b, 28, 90);
       },
       ImageKind::Fdi},
      {"FDI header size 0", "floppy144.fdi", [](V& b) { Put32(b, 8, 0); }, ImageKind::Raw},
      {"FDI header size 31", "floppy144.fdi", [](V& b) { Put32(b, 8, 31); }, ImageKind::Raw},
      {"FDI header size huge", "floppy144.fdi", [](V& b) { Put32(b, 8, 0xFFFFFFFF); },
       ImageKind::Raw},
      {"FDI data size one over", "floppy144.fdi", [](V& b) { Put32(b, 12, 1474561); },
       ImageKind::Raw},
      {"FDI data size huge", "floppy144.fdi", [](V& b) { Put32(b, 12, 0xFFFFFFFF); },
       ImageKind::Raw},
      {"FDI sector size 0", "floppy144.fdi", [](V& b) { Put32(b, 16, 0); }, ImageKind::Raw},
      {"FDI sector size huge", "floppy144.fdi", [](V& b) { Put32(b, 16, 0xFFFFFFFF); },
       ImageKind::Raw},
      {"FDI sector size that does not multiply out", "floppy144.fdi",
       [](V& b) { Put32(b, 16, 1024); }, ImageKind::Raw},
      {"FDI no sectors", "floppy144.fdi", [](V& b) { Put32(b, 20, 0); }, ImageKind::Raw},
      {"FDI no surfaces", "floppy144.fdi", [](V& b) { Put32(b, 24, 0); }, ImageKind::Raw},
      {"FDI no cylinders", "floppy144.fdi", [](V& b) { Put32(b, 28, 0); }, ImageKind::Raw},
      {"FDI product right only modulo 2^32", "floppy144.fdi",
       [](V& b) {
         Put32(b, 20, 1);
         Put32(b, 24, 1);
         Put32(b, 28, 2880 + (1u << 23));
       },
       ImageKind::Raw},
      {"FDI another geometry that multiplies out", "floppy144.fdi",
       [](V& b) {
         Put32(b, 16, 1024);
         Put32(b, 20, 9);
       },
       ImageKind::Fdi},
      {"FDI shorter than its header", "floppy144.fdi", [](V& b) { b.resize(20); }, ImageKind::Raw},
      {"FDI header of 32 bytes", "floppy144.fdi",
       [](V& b) {
         b.erase(b.begin() + 32, b.begin() + 4096);
         Put32(b, 8, 32);
       },
       ImageKind::Fdi},
      {"partition beyond the disk", "partitioned.img",
       [](V& b) { Put32(b, kPartitionEntry2 + 8, 0xFFFFFFF0); }, ImageKind::Partition},
      {"partition beyond the disk, named", "partitioned.img",
       [](V& b) { Put32(b, kPartitionEntry2 + 8, 0xFFFFFFF0); }, std::nullopt, 2},
      {"partition at sector 0", "partitioned.img", [](V& b) { Put32(b, kPartitionEntry2 + 8, 0); },
       ImageKind::Partition},
      {"partition of no sectors, named", "partitioned.img",
       [](V& b) { Put32(b, kPartitionEntry3 + 12, 0); }, std::nullopt, 3},
      {"partition longer than the disk", "partitioned.img",
       [](V& b) { Put32(b, kPartitionEntry3 + 12, 0xFFFFFFFF); }, ImageKind::Partition, 3},
      {"no FAT partition", "partitioned.img",
       [](V& b) {
         b[kPartitionEntry2 + 4] = 0x83;
         b[kPartitionEntry3 + 4] = 0x00;
       },
       ImageKind::Raw},
      {"no table mark", "partitioned.img", [](V& b) { b[510] = 0; }, ImageKind::Raw},
  };
  ScratchDirectory dir;
  for (const LyingHeader& c : cases) {
    std::vector<uint8_t> bytes = ReadWholeFile(FixturePath(c.base));
    c.change(bytes);
    std::string path = dir.File("lying.img");
    WriteWholeFile(path, bytes);
    EXPECT_EQ(KindOf(path, c.partition), c.kind) << c.what;
    std::map<std::string, std::string> env = {{"ZONPEL_DRIVE_A", path}};
    if (c.partition != 0) env["ZONPEL_PARTITION_A"] = std::to_string(c.partition);
    auto drives = DrivesFrom(env);
    drives->QueryDriveSpace(1);
    // Whatever the header says, a read delivers bytes of the file or nothing.
    const uint16_t sectors[] = {0, 1, 2, 17, 18, 100, 2879, 2880, 4000, 0xFFFF};
    for (uint16_t s : sectors) {
      for (size_t size : {size_t{2048}, size_t{100}, size_t{0}}) {
        Read r = ReadA(*drives, s, size);
        if (!c.kind) {
          EXPECT_EQ(r.status, 1) << c.what;
        }
      }
    }
  }
}

// Sectors that the lying D88 fields leave unreadable, and those they leave alone.
TEST(ImageKindsTest, LyingD88SectorsFailUntouched) {
  struct Case {
    const char* what;
    size_t field;
    uint16_t value;
    uint16_t sector;  // logical sector of the changed header
  };
  const Case cases[] = {
      {"data past the end", kD88LastSector + 0x0E, 0xFFFF, 2879},
      {"no data", kD88FirstSector + 0x0E, 0, 0},
      {"status 0xA0", kD88FirstSector + 8, 0xA0, 0},
      {"status 0xF0", kD88FirstSector + 8, 0xF0, 0},
      {"status 0x10", kD88FirstSector + 8, 0x10, 0},
  };
  std::vector<uint8_t> raw = ReadWholeFile(FixturePath("floppy144.img"));
  ScratchDirectory dir;
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = ReadWholeFile(FixturePath("floppy144.d88"));
    if (c.field == kD88FirstSector + 8) {
      bytes[c.field] = static_cast<uint8_t>(c.value);
    } else {
      Put16(bytes, c.field, c.value);
    }
    WriteWholeFile(dir.File("lying.d88"), bytes);
    auto drives = DrivesFrom({{"ZONPEL_DRIVE_A", dir.File("lying.d88")}});
    Read bad = ReadA(*drives, c.sector);
    EXPECT_EQ(bad.status, 1) << c.what;
    EXPECT_TRUE(Untouched(bad.buffer)) << c.what;
    // The next track is found by the table, whatever the lie did to this one.
    Read good = ReadA(*drives, 18);
    EXPECT_EQ(good.status, 0) << c.what;
    EXPECT_TRUE(Holds(good.buffer, raw, 18 * 512, 512)) << c.what;
  }
}

}  // namespace
}  // namespace zonpel::testing
