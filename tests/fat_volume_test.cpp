// The FAT volume of hostile volumes, in memory, seen through the map's runs: the FAT12 fixture that
// the copy tools made (tests/fixtures/map/map12.img), with one fault laid into it per case. Each
// case checks the lines of the runs it changes and the one line that reports its fault; none may
// crash or hang (each test has its bound), and the rest of the map stays as it was.
#include "volume/fat_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "map/map_runs.h"
#include "test_support.h"
#include "volume/name_text.h"
#include "volume/sector_source.h"

namespace zonpel::testing {
namespace {

constexpr size_t kSector = 512;
constexpr size_t kFat1 = 1 * kSector;  // the first FAT of map12.img
constexpr size_t kRoot = 3 * kSector;
constexpr size_t kDoc = 0x23 * kSector;  // the cluster of /DOC

using Image = std::vector<uint8_t>;

Image Map12() { return ReadWholeFile(FixturePath("map/map12.img")); }

void SetFat12(Image& image, uint32_t cluster, uint16_t value) {
  uint8_t* p = image.data() + kFat1 + cluster * 3 / 2;
  if (cluster & 1) {
    p[0] = static_cast<uint8_t>((p[0] & 0x0F) | (value << 4));
    p[1] = static_cast<uint8_t>(value >> 4);
  } else {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>((p[1] & 0xF0) | ((value >> 8) & 0x0F));
  }
}

// The directory entry of an 11-byte short name in the directory at offset dir.
uint8_t* EntryOf(Image& image, size_t dir, const char* name) {
  for (size_t at = dir; at < dir + 32 * kSector; at += 32) {
    if (std::memcmp(image.data() + at, name, 11) == 0) return image.data() + at;
  }
  ADD_FAILURE() << "no entry " << name;
  static uint8_t none[32];
  return none;
}

void SetFirstCluster(uint8_t* entry, uint16_t cluster) {
  entry[26] = static_cast<uint8_t>(cluster);
  entry[27] = static_cast<uint8_t>(cluster >> 8);
}

struct Mapped {
  bool built = false;
  std::string lines;  // as --map writes them
  std::string faults;
};

// Memory whose sector bad fails to read, though it delivers its bytes, as a sector with a
// CRC error in an image does.
class FailingSource : public SectorSource {
 public:
  FailingSource(const Image& image, uint32_t bad)
      : memory_(image.data(), image.size(), kSector), bad_(bad) {}
  SectorsRead Read(uint32_t first, uint32_t count, uint8_t* buffer, size_t bufferSize) override {
    SectorsRead r = memory_.Read(first, count, buffer, bufferSize);
    if (first <= bad_ && bad_ - first < count && r.Whole > bad_ - first) {
      r.Status = SectorStatus::Failed;
      r.Whole = bad_ - first;
      r.Delivered = std::min<size_t>(r.Delivered, (r.Whole + 1) * kSector);
    }
    return r;
  }

 private:
  MemorySectorSource memory_;
  uint32_t bad_;
};

Mapped MapOf(const Image& image, uint32_t sectorSize = kSector, uint32_t bad = 0xFFFFFFFF) {
  MemorySectorSource memory(image.data(), image.size(), sectorSize);
  FailingSource failing(image, bad);
  SectorSource& source = bad == 0xFFFFFFFF ? static_cast<SectorSource&>(memory) : failing;
  ShiftJisCharset charset;
  Mapped m;
  FatVolume map;
  FaultReport report = [&](const VolumeFault& f) {
    m.faults += map.PathOf(f.Owner) + ": " + f.What + "\n";
  };
  m.built = map.Build(source, charset, report);
  if (!m.built) return m;
  ForEachRun(map, 0, 0xFFFFFFFF, [&](const MapRun& run) {
    char text[64];
    std::snprintf(text, sizeof text, "%04X-%04X\t%s", run.First, run.Last, RoleWord(run.What));
    m.lines += text;
    if (run.What == Role::Fat) m.lines += std::to_string(run.FatNumber);
    if (!run.HasClusters) {
      m.lines += "\t-";
    } else if (run.FirstCluster == run.LastCluster) {
      std::snprintf(text, sizeof text, "\t%X", run.FirstCluster);
      m.lines += text;
    } else {
      std::snprintf(text, sizeof text, "\t%X-%X", run.FirstCluster, run.LastCluster);
      m.lines += text;
    }
    m.lines += '\t';
    m.lines += map.PathOf(run.Owner);
    m.lines += "\n";
  });
  return m;
}

TEST(FatVolume, TheUntouchedFixtureHasNoFaults) {
  Mapped m = MapOf(Map12());
  ASSERT_TRUE(m.built);
  EXPECT_EQ(m.faults, "");
  EXPECT_EQ(m.lines, ReadFileText(SourcePath("tests/golden/map/map12.map")));
}

TEST(FatVolume, HostileVolumesAreMappedWithEachFaultSaidOnce) {
  struct Case {
    const char* what;
    std::function<void(Image&)> fault;
    std::vector<std::string> lines;  // lines the map must hold
    std::string faults;              // all the fault lines
  } cases[] = {
      {"a chain that loops",
       [](Image& i) { SetFat12(i, 0x11, 0x0F); },
       {"0030-0032\tfile\tF-11\t/FRAG.TXT\n", "0035-0037\tlost\t14-16\t-\n"},
       "/FRAG.TXT: its chain loops back to cluster F\n"},
      {"a chain that leaves the data area",
       [](Image& i) { SetFat12(i, 0x0D, 0xF00); },
       {"002E-002E\tfile\tD\t/ONE.TXT\n", "002F-002F\tlost\tE\t-\n"},
       "/ONE.TXT: its chain leaves the data area after cluster D with F00\n"},
      {"a first cluster past the data area",
       [](Image& i) { SetFirstCluster(EntryOf(i, kRoot, "ONE     TXT"), 0xFF0); },
       {"002E-002F\tlost\tD-E\t-\n"},
       "/ONE.TXT: its first cluster FF0 lies outside the data area\n"},
      {"a chain into a free cluster",
       [](Image& i) { SetFat12(i, 0x12, 0x1E); },
       {"0033-0033\tfile\t12\t/THREE.TXT\n", "0034-0034\tlost\t13\t-\n"},
       "/THREE.TXT: its chain runs into cluster 1E, which the FAT marks free\n"},
      {"a directory that contains itself",
       [](Image& i) { SetFirstCluster(EntryOf(i, kDoc, "SUB        "), 2); },
       {"0023-0023\tcross\t2\t/DOC\n", "0024-0024\tlost\t3\t-\n", "0026-002B\tlost\t5-A\t-\n"},
       "/DOC/SUB: cluster 2 is also in the chain of /DOC\n"
       "/DOC/SUB: the directory is walked once, as /DOC\n"},
      {"a directory reached from the root twice",
       [](Image& i) {
         uint8_t* frag = EntryOf(i, kRoot, "FRAG    TXT");
         frag[11] = 0x10;  // FRAG.TXT made a directory of DOC's cluster
         SetFirstCluster(frag, 2);
       },
       {"0023-0023\tcross\t2\t/DOC\n", "0030-0032\tlost\tF-11\t-\n"},
       "/FRAG.TXT: cluster 2 is also in the chain of /DOC\n"
       "/FRAG.TXT: the directory is walked once, as /DOC\n"},
      {"two files that share clusters",
       [](Image& i) { SetFirstCluster(EntryOf(i, kRoot, "THREE   TXT"), 0x0F); },
       {"0030-0031\tcross\tF-10\t/FRAG.TXT\n", "0032-0032\tfile\t11\t/FRAG.TXT\n",
        "0033-0034\tlost\t12-13\t-\n"},
       "/THREE.TXT: cluster F is also in the chain of /FRAG.TXT\n"},
      {"a bad cluster and a lost one",
       [](Image& i) {
         SetFat12(i, 0x30, 0xFF7);
         SetFat12(i, 0x31, 0xFFF);
       },
       {"0051-0051\tbad\t30\t-\n", "0052-0052\tlost\t31\t-\n"},
       ""},
      {"a deleted file whose clusters are taken in part",
       [](Image& i) { SetFat12(i, 0x1C, 0xFFF); },
       {"003B-003C\tfree\t1A-1B\t-\n", "003D-003D\tlost\t1C\t-\n"},
       ""},
      {"deleted files whose guesses share clusters: the first in the walk keeps them",
       [](Image& i) {
         // After ?ONE.TXT (1A-1D): ?TWO.TXT from 1C, 4 clusters, and ?SIX.TXT from 1F, 2.
         uint8_t* one = EntryOf(i, kRoot, "\xE5ONE    TXT");
         std::memcpy(one + 32, one, 32);
         std::memcpy(one + 33, "TWO", 3);
         SetFirstCluster(one + 32, 0x1C);
         std::memcpy(one + 64, one, 32);
         std::memcpy(one + 65, "SIX", 3);
         SetFirstCluster(one + 64, 0x1F);
         one[64 + 29] = 0x04;  // 1024 bytes
       },
       {"003B-003E\tdeleted\t1A-1D\t/?ONE.TXT\n", "003F-0040\tdeleted\t1E-1F\t/?TWO.TXT\n",
        "0041-0041\tdeleted\t20\t/?SIX.TXT\n", "0042-00FF\tfree\t21-DE\t-\n"},
       ""},
      {"a long name whose checksum is wrong",
       [](Image& i) {
         uint8_t* e = EntryOf(i, kRoot, "FRAG    TXT");
         e[-32 + 13] ^= 1;
       },
       {"0030-0032\tfile\tF-11\t/FRAG.TXT\n"},
       ""},
      {"a name whose first byte is 05 and a control character",
       [](Image& i) {
         uint8_t* e = EntryOf(i, kRoot, "ONE     TXT");
         e[-32 + 13] ^= 1;  // no long name
         e[0] = 0x05;       // E5 4E: 薇
         e[2] = 0x01;
       },
       {"002E-002F\tfile\tD-E\t/\xE8\x96\x87\\x01.TXT\n"},
       ""},
      {"a FAT12 shorter than its clusters",
       [](Image& i) {
         // Three sectors more in the data area than the boot sector's FAT can hold: the
         // volume claims 0xAFF sectors, each cluster of one sector.
         i.resize(0xB00 * kSector, 0);
         i[0x13] = 0x00;
         i[0x14] = 0x0B;
       },
       {"003F-0AFF\tfree\t1E-ADE\t-\n"},
       "/: the FAT holds 155 entries for ADF clusters; the rest count as free\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image image = Map12();
    c.fault(image);
    Mapped m = MapOf(image);
    ASSERT_TRUE(m.built);
    for (const std::string& line : c.lines) {
      EXPECT_NE(m.lines.find(line), std::string::npos) << line << "in\n" << m.lines;
    }
    EXPECT_EQ(m.faults, c.faults);
  }
}

TEST(FatVolume, ADirectorySectorThatFailsIsSaidAndTheWalkGoesOn) {
  // Sector 0x23 is /DOC's cluster. The root's sectors 3 to 0x22 are read in one piece:
  // sector 3 holds all its entries but the deleted one, which sector 4 holds.
  struct Case {
    uint32_t bad;
    std::string line, kept, fault;
  } cases[] = {
      {0x23, "0024-002B\tlost\t3-A\t-\n", "0038-0039\tfile\t17-18\t/SPAN.TXT\n",
       "/DOC: directory sector 23 cannot be read\n"},
      {0x03, "0023-003A\tlost\t2-19\t-\n", "003B-003E\tdeleted\t1A-1D\t/?ONE.TXT\n",
       "/: directory sector 3 cannot be read\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad);
    Mapped m = MapOf(Map12(), kSector, c.bad);
    ASSERT_TRUE(m.built);
    EXPECT_EQ(m.faults, c.fault);
    EXPECT_NE(m.lines.find(c.line), std::string::npos) << m.lines;
    EXPECT_NE(m.lines.find(c.kept), std::string::npos) << m.lines;
  }
}

TEST(FatVolume, AVolumeLongerThanTheDriveIsCutAtTheDrivesEnd) {
  Image image = Map12();
  image.resize(0x40 * kSector);
  Mapped m = MapOf(image);
  ASSERT_TRUE(m.built);
  EXPECT_EQ(m.faults, "/: the volume's 100 sectors run past the drive's end at 40\n");
  EXPECT_NE(m.lines.find("003F-003F\tfree\t1E\t-\n"), std::string::npos) << m.lines;
  EXPECT_EQ(m.lines.find("0040"), std::string::npos) << m.lines;
}

// The FAT32 volume of the fuzz seeds: the formatter's own, cut at sector 0x60 (clusters 2
// to 2F lie on the drive), its root directory in cluster 2.
TEST(FatVolume, AFat32RootThatGoesWrongIsCutAsAnyChain) {
  const std::string cut = "/: the volume's 4B0 sectors run past the drive's end at 60\n";
  struct Case {
    const char* what;
    std::function<void(Image&)> fault;
    std::string line, faults;
  } cases[] = {
      {"as made", [](Image&) {}, "0032-0032\tdir\t2\t/\n", cut},
      {"a root cluster past the data area",
       [](Image& i) {
         i[0x2C] = 0x00;
         i[0x2D] = 0x01;  // cluster 100
       },
       "0032-0032\tlost\t2\t-\n", cut + "/: its first cluster 100 lies outside the data area\n"},
      {"a root chain that loops",
       [](Image& i) {
         const size_t fat = 0x20 * kSector;
         i[fat + 8] = 0x03;  // 2 -> 3 -> 2
         i[fat + 9] = i[fat + 10] = i[fat + 11] = 0x00;
         i[fat + 12] = 0x02;
         i[fat + 13] = i[fat + 14] = i[fat + 15] = 0x00;
       },
       "0032-0033\tdir\t2-3\t/\n", cut + "/: its chain loops back to cluster 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image image = ReadWholeFile(SourcePath("tests/fuzz/seeds/map_fuzz/fat32.img"));
    c.fault(image);
    Mapped m = MapOf(image);
    ASSERT_TRUE(m.built);
    EXPECT_NE(m.lines.find("0001-0001\tfsinfo\t-\t-\n0002-0005\treserved\t-\t-\n0006-0007\tbackup"),
              std::string::npos)
        << m.lines;
    EXPECT_NE(m.lines.find(c.line), std::string::npos) << m.lines;
    EXPECT_EQ(m.faults, c.faults);
  }
}

TEST(FatVolume, NoVolumeWithoutAValidBootSector) {
  Image image = Map12();
  image[0x0B] = 0x03;  // 768 bytes a sector
  EXPECT_FALSE(MapOf(image).built);
  EXPECT_FALSE(MapOf(Image(100, 0)).built);
  EXPECT_FALSE(MapOf(Image()).built);
}

TEST(NameText, EscapesControlsAndSeparatorsAndTakesOnlyWellFormedUtf8) {
  struct Case {
    const char* name;
    bool separators;
    const char* shown;
  } cases[] = {
      {"a/b\\c", false, "a\\x2Fb\\x5Cc"},
      {"a/b\\c", true, "a/b\\c"},
      {"\x1B[2J\x7F\xC2\x85", false, "\\x1B[2J\\x7F\\x85"},
      {"\xE8\x96\x87", false, "\xE8\x96\x87"},  // 薇 stays
      // An overlong '/' and a surrogate are no characters: each byte is U+FFFD.
      {"\xE0\x80\xAF", true, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xE8\x96", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut short
  };
  for (const Case& c : cases) {
    std::string out;
    AppendEscaped(c.name, out, c.separators);
    EXPECT_EQ(out, c.shown) << c.name;
  }
}

}  // namespace
}  // namespace zonpel::testing
