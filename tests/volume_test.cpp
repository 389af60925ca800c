// The volume seam (volume/volume.h) over memory images: ReadVolume picks the FAT volume for a
// FAT boot sector and gives through the seam what that volume gives, its sizes as the boot
// sector and the drive give them; a disk without a file system gives none.
#include "volume/volume.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "map12_image.h"
#include "test_support.h"
#include "volume/fat_volume.h"
#include "volume/sector_source.h"

namespace zonpel::testing {
namespace {

struct ShapeCase {
  const char* what;
  Image image;
  uint32_t sectorSize;
  VolumeShape shape;  // what Shape gives
};

Image Cut(Image image, size_t sectors, size_t sectorSize) {
  image.resize(sectors * sectorSize);
  return image;
}

TEST(Volume, ReadVolumeGivesWhatTheFatVolumeOfTheDiskGives) {
  const Image fat32 = ReadWholeFile(SourcePath("tests/fuzz/seeds/map_fuzz/fat32.img"));
  // BytesPerSector, SectorsPerCluster, OwnSectors, Sectors, Clusters, FixedRoot, RootStart.
  const ShapeCase cases[] = {
      {"FAT12", Map12(), 512, {512, 1, 0x100, 0x100, 221, true, 3}},
      {"FAT12 cut at sector 40", Cut(Map12(), 0x40, 512), 512, {512, 1, 0x100, 0x40, 221, true, 3}},
      {"FAT12 of 1024-byte sectors",
       ReadWholeFile(FixturePath("map/map98.img")),
       1024,
       {1024, 1, 0x100, 0x100, 237, true, 3}},
      {"FAT32 cut at sector 60", fat32, 512, {512, 1, 1200, 0x60, 1150, false, 0}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySectorSource source(c.image.data(), c.image.size(), c.sectorSize);
    ShiftJisCharset charset;
    std::string faults, direct;
    const std::unique_ptr<Volume> volume =
        ReadVolume(source, charset, [&](const Volume& v, const VolumeFault& f) {
          faults += v.PathOf(f.Owner) + " " + std::to_string(static_cast<int>(f.Code)) + "\n";
        });
    ASSERT_NE(volume, nullptr);
    FatVolume fat;
    const FaultReport report = [&](const VolumeFault& f) {
      direct += fat.PathOf(f.Owner) + " " + std::to_string(static_cast<int>(f.Code)) + "\n";
    };
    ASSERT_TRUE(fat.Build(source, charset, report));
    EXPECT_EQ(faults, direct);

    const VolumeShape s = volume->Shape();
    EXPECT_EQ(s.BytesPerSector, c.shape.BytesPerSector);
    EXPECT_EQ(s.SectorsPerCluster, c.shape.SectorsPerCluster);
    EXPECT_EQ(s.OwnSectors, c.shape.OwnSectors);
    EXPECT_EQ(s.Sectors, c.shape.Sectors);
    EXPECT_EQ(s.Clusters, c.shape.Clusters);
    EXPECT_EQ(s.FixedRoot, c.shape.FixedRoot);
    if (c.shape.FixedRoot) {
      EXPECT_EQ(s.RootStart, c.shape.RootStart);
    }

    // Every sector (and one past the drive's end) as the FAT volume gives it, and each
    // owner's path.
    std::set<uint32_t> owners;
    size_t hint = 0;
    for (uint32_t sector = 0; sector <= s.Sectors; ++sector) {
      const SectorInfo a = volume->At(sector, hint), b = fat.At(sector);
      EXPECT_TRUE(a.What == b.What && a.FatNumber == b.FatNumber && a.Cluster == b.Cluster &&
                  a.Owner == b.Owner)
          << sector;
      if (sector < s.Sectors) {
        EXPECT_EQ(volume->StretchEnd(sector, a), fat.StretchEnd(sector, b));
      }
      owners.insert(a.Owner);
    }
    EXPECT_GE(owners.size(), 2u);  // no owner, the root, and what the root holds
    for (uint32_t owner : owners) EXPECT_EQ(volume->PathOf(owner), fat.PathOf(owner)) << owner;

    // ProbeVolume reads the same sizes from sector 0 alone.
    VolumeShape probed;
    ASSERT_TRUE(ProbeVolume(c.image.data(), c.sectorSize, probed));
    EXPECT_EQ(probed.BytesPerSector, s.BytesPerSector);
    EXPECT_EQ(probed.SectorsPerCluster, s.SectorsPerCluster);
    EXPECT_EQ(probed.OwnSectors, s.OwnSectors);
  }
}

TEST(Volume, NoVolumeOnADiskWithoutAFileSystem) {
  Image big = Map12();
  big[0x0B] = 0x00;
  big[0x0C] = 0x03;  // 768 bytes a sector
  const struct {
    const char* what;
    Image image;
  } cases[] = {{"zeros", Image(512 * 4, 0)}, {"768-byte sectors", big}, {"no sector", Image()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySectorSource source(c.image.data(), c.image.size(), 512);
    ShiftJisCharset charset;
    int said = 0;
    EXPECT_EQ(ReadVolume(source, charset, [&](const Volume&, const VolumeFault&) { ++said; }),
              nullptr);
    EXPECT_EQ(said, 0);
    VolumeShape shape;
    if (!c.image.empty()) {
      EXPECT_FALSE(ProbeVolume(c.image.data(), 512, shape));
    }
  }
}

}  // namespace
}  // namespace zonpel::testing
