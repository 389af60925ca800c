// The FAT volume of hostile volumes, in memory, seen through the map's runs: the FAT12 fixture that
// the copy tools made (tests/fixtures/map/map12.img), with one fault laid into it per case. Each
// case checks the lines of the runs it changes and the one line that reports its fault; none may
// crash or hang (each test has its bound), and the rest of the map stays as it was.
#include "volume/fat_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "map/map_runs.h"
#include "map12_image.h"
#include "test_support.h"
#include "volume/fault_words.h"
#include "volume/name_text.h"
#include "volume/sector_source.h"

namespace zonpel::testing {
namespace {

constexpr size_t kSector = kMap12Sector;
constexpr size_t kRoot = kMap12Root;
constexpr size_t kDoc = kMap12Doc;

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
  // Through the seam that map, files and view ask, as they ask it.
  const std::unique_ptr<Volume> volume = ReadVolume(
      source, charset,
      [&](const Volume& v, const VolumeFault& f) { m.faults += FaultLine(v, f) + "\n"; });
  m.built = volume != nullptr;
  if (!m.built) return m;
  const Volume& map = *volume;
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
      {"a long-name part numbered 0 after part 1",
       [](Image& i) {
         uint8_t* e = EntryOf(i, kMap12Sub, "ALONGF~1TXT");  // after its parts 42 and 01
         e[0] = 0x20;
         e[11] = 0x0F;
         e[13] = e[-32 + 13];
       },
       {"0026-002B\tlost\t5-A\t-\n"},
       ""},
      {"a long-name part numbered 0 that says it is the last",
       [](Image& i) {
         uint8_t* e = EntryOf(i, kMap12Sub, "ALONGF~1TXT");
         e[0] = 0x40;
         e[11] = 0x0F;
         e[13] = e[-32 + 13];
       },
       {"0026-002B\tlost\t5-A\t-\n"},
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

// Memory whose sector shortSector comes back with only its first 128 bytes and no fault,
// packed in front of the next sector's bytes, as a drive reads a D88 sector stored with a
// smaller size than the volume's.
class ShortSource : public SectorSource {
 public:
  ShortSource(const Image& image, uint32_t shortSector)
      : memory_(image.data(), image.size(), kSector), short_(shortSector) {}
  SectorsRead Read(uint32_t first, uint32_t count, uint8_t* buffer, size_t bufferSize) override {
    SectorsRead r{SectorStatus::Ok, 0, 0};
    for (uint32_t i = 0; i < count; ++i) {
      SectorsRead one = memory_.Read(first + i, 1, buffer + r.Delivered, bufferSize - r.Delivered);
      if (one.Status != SectorStatus::Ok) {
        r.Status = one.Status;
        r.Delivered += one.Delivered;
        r.Whole = i;
        return r;
      }
      r.Delivered += first + i == short_ ? std::min<size_t>(one.Delivered, 128) : one.Delivered;
    }
    r.Whole = count;
    return r;
  }

 private:
  MemorySectorSource memory_;
  uint32_t short_;
};

// A sector of the first FAT that cannot be read is taken from the second FAT, said, and the
// map is the untouched one; a failing sector of the second FAT is never read for it.
TEST(FatVolume, AFatSectorThatFailsIsTakenFromTheNextFat) {
  const std::string untouched = ReadFileText(SourcePath("tests/golden/map/map12.map"));
  const struct {
    uint32_t bad;
    std::string faults;
  } cases[] = {
      {1, "/: FAT sector 1 cannot be read; its copy in FAT 2 is read instead\n"},
      {2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad);
    Mapped m = MapOf(Map12(), kSector, c.bad);
    ASSERT_TRUE(m.built);
    EXPECT_EQ(m.faults, c.faults);
    EXPECT_EQ(m.lines, untouched);
  }
}

TEST(FatVolume, ASectorReadShortIsReadAsFarAsItGoesNeverWithBytesOfAnotherRead) {
  struct Case {
    uint32_t sector;
    std::string line, fault;
  } cases[] = {
      // /DOC: ".", "..", SUB's long name and SUB in its first 128 bytes; MEMO.TXT after them.
      {0x23, "0024-0024\tdir\t3\t/DOC/SUB\n0025-0025\tlost\t4\t-\n",
       "/DOC: directory sector 23 reads only 128 of its 512 bytes\n"},
      // The first FAT's first 128 bytes hold the entries of every cluster in use.
      {0x01, "0030-0032\tfile\tF-11\t/FRAG.TXT\n",
       "/: FAT sector 1 reads only 128 of its 512 bytes; the rest of its entries count as "
       "free\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sector);
    Image image = Map12();
    ShortSource source(image, c.sector);
    ShiftJisCharset charset;
    FatVolume volume;
    std::string faults, lines;
    FaultReport report = [&](const VolumeFault& f) {
      faults += FaultLine(volume, f) + "\n";
      EXPECT_TRUE(f.Unread);
    };
    ASSERT_TRUE(volume.Build(source, charset, report));
    EXPECT_EQ(faults, c.fault);
    ForEachRun(volume, 0, 0xFFFFFFFF, [&](const MapRun& run) {
      char text[80];
      std::snprintf(text, sizeof text, "%04X-%04X\t%s\t", run.First, run.Last, RoleWord(run.What));
      lines += text;
      if (run.HasClusters && run.FirstCluster != run.LastCluster) {
        std::snprintf(text, sizeof text, "%X-%X", run.FirstCluster, run.LastCluster);
      } else if (run.HasClusters) {
        std::snprintf(text, sizeof text, "%X", run.FirstCluster);
      } else {
        std::snprintf(text, sizeof text, "-");
      }
      lines += std::string(text) + "\t" + volume.PathOf(run.Owner) + "\n";
    });
    EXPECT_NE(lines.find(c.line), std::string::npos) << lines;
    EXPECT_EQ(lines.find("cross"), std::string::npos) << lines;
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

// The end, bad and highest marks of FAT16 and FAT32 (whose top four bits are not the
// value's), on the fuzz seeds: map16.img cut at sector 50 (ONE.TXT in clusters 5-6) and the
// FAT32 volume cut at sector 60 (the root in cluster 2).
TEST(FatVolume, EndAndBadMarksOfFat16AndFat32) {
  const std::string cut16 = "/: the volume's 1120 sectors run past the drive's end at 50\n";
  const std::string cut32 = "/: the volume's 4B0 sectors run past the drive's end at 60\n";
  struct Case {
    const char* seed;
    size_t at;  // the FAT entry's offset
    uint32_t value;
    int size;
    std::string line, faults;
  } cases[] = {
      {"fat16.img", 512 + 2 * 6, 0xFFF8, 2, "0046-0047\tfile\t5-6\t/ONE.TXT\n", cut16},
      {"fat16.img", 512 + 2 * 6, 0xFFF7, 2, "0047-0047\tbad\t6\t-\n",
       cut16 + "/ONE.TXT: its chain runs into cluster 6, which the FAT marks bad\n"},
      {"fat16.img", 512 + 2 * 5, 0xFFF6, 2, "0046-0046\tfile\t5\t/ONE.TXT\n0047-0047\tlost\t6",
       cut16 + "/ONE.TXT: its chain leaves the data area after cluster 5 with FFF6\n"},
      {"fat32.img", 0x20 * 512 + 4 * 2, 0xFFFFFFF8, 4, "0032-0032\tdir\t2\t/\n", cut32},
      {"fat32.img", 0x20 * 512 + 4 * 2, 0x0FFFFFF7, 4, "0032-0032\tbad\t2\t-\n",
       cut32 + "/: its chain runs into cluster 2, which the FAT marks bad\n"},
      {"fat32.img", 0x20 * 512 + 4 * 2, 0xFFFFFFF6, 4, "0032-0032\tdir\t2\t/\n",
       cut32 + "/: its chain leaves the data area after cluster 2 with FFFFFF6\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.seed) + " " + std::to_string(c.value));
    Image image = ReadWholeFile(SourcePath(std::string("tests/fuzz/seeds/map_fuzz/") + c.seed));
    for (int i = 0; i < c.size; ++i) image[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
    Mapped m = MapOf(image);
    ASSERT_TRUE(m.built);
    EXPECT_NE(m.lines.find(c.line), std::string::npos) << m.lines;
    EXPECT_EQ(m.faults, c.faults);
  }
}

// Fewer than 4085 clusters make a FAT12, 4085 a FAT16: map12's boot sector with the total
// sectors that give each (its data area starts at sector 23, one sector a cluster).
TEST(FatVolume, TheFatSizeFollowsTheCountOfClusters) {
  struct Case {
    uint16_t total;
    int bits;
  } cases[] = {{0x23 + 4084, 12}, {0x23 + 4085, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    Image image = Map12();
    image[0x13] = static_cast<uint8_t>(c.total);
    image[0x14] = static_cast<uint8_t>(c.total >> 8);
    FatLayout layout;
    ASSERT_TRUE(ReadFatLayout(image.data(), kSector, layout));
    EXPECT_EQ(layout.Clusters, c.total - 0x23u);
    EXPECT_EQ(layout.Bits, c.bits);
  }
}

TEST(FatVolume, NoVolumeWithoutAValidBootSector) {
  Image image = Map12();
  image[0x0B] = 0x03;  // 768 bytes a sector
  EXPECT_FALSE(MapOf(image).built);
  EXPECT_FALSE(MapOf(Image(100, 0)).built);
  EXPECT_FALSE(MapOf(Image()).built);
}

// A volume built from image, with its fault lines.
struct Built {
  Image image;
  MemorySectorSource source;
  ShiftJisCharset charset;
  FatVolume volume;
  std::string faults;
  FaultReport report = [this](const VolumeFault& f) { faults += FaultLine(volume, f) + "\n"; };
  explicit Built(Image bytes, uint32_t sectorSize = kSector)
      : image(std::move(bytes)), source(image.data(), image.size(), sectorSize) {
    EXPECT_TRUE(volume.Build(source, charset, report));
  }
};

std::string RunsText(const FatVolume& v, const DirEntry& e) {
  std::string text;
  v.ForEachDataRun(e, [&](uint32_t first, uint32_t count) {
    char piece[32];
    std::snprintf(piece, sizeof piece, "%s%X+%X", text.empty() ? "" : " ", first, count);
    text += piece;
  });
  return text.empty() ? "-" : text;
}

// The tree under dir, depth first in directory order, one line an entry: kind, size, the
// stored date and time, attributes, the data's runs, the name and the owner's path.
void List(const FatVolume& v, uint32_t dir, std::string& out) {
  static const char* const kKinds[] = {"file", "dir", "label", "deleted"};
  const bool walked = v.ForEachEntry(dir, [&](const DirEntry& e) {
    char head[96];
    std::snprintf(head, sizeof head, "%s\t%u\t%04u-%02u-%02u %02u:%02u:%02u\t%02X\t",
                  kKinds[static_cast<int>(e.What)], e.Size, 1980u + (e.Date >> 9),
                  e.Date >> 5 & 15u, e.Date & 31u, e.Time >> 11, e.Time >> 5 & 63u,
                  (e.Time & 31u) * 2, unsigned{e.Attributes});
    out += head + RunsText(v, e) + "\t" + e.Name + (e.LongName ? "\t(" + e.ShortName + ")" : "") +
           "\t" + v.PathOf(e.Owner) + "\n";
    if (e.What == DirEntry::Kind::Dir) List(v, e.Owner, out);
  });
  if (!walked) out += "(" + v.PathOf(dir) + " not walked)\n";
}

TEST(FatVolume, EntriesAreTheDirectoriesAsStoredDepthFirst) {
  Built b(Map12());
  std::string listing;
  List(b.volume, FatVolume::kRoot, listing);
  EXPECT_EQ(listing,
            "label\t0\t2015-03-14 09:26:52\t08\t-\tMAP12\t-\n"
            "dir\t0\t2027-01-01 18:14:54\t10\t2+1\tDOC\t/DOC\n"
            "dir\t0\t2027-01-01 18:14:54\t10\t3+1\tSUB\t(SUB)\t/DOC/SUB\n"
            "file\t3000\t1995-07-14 12:34:56\t20\t5+6\tA long file name.txt\t(ALONGF~1.TXT)"
            "\t/DOC/SUB/A long file name.txt\n"
            "file\t12\t1995-07-14 12:34:56\t20\t4+1\tMEMO.TXT\t(MEMO.TXT)\t/DOC/MEMO.TXT\n"
            // 漢.TXT: a short name alone
            "file\t20\t1995-07-14 12:34:56\t20\tB+1\t\xE6\xBC\xA2.TXT\t/\xE6\xBC\xA2.TXT\n"
            // ｶﾅ.txt, its short name ｶﾅ.TXT
            "file\t10\t1995-07-14 12:34:56\t20\tC+1\t\xEF\xBD\xB6\xEF\xBE\x85.txt\t(\xEF\xBD\xB6"
            "\xEF\xBE\x85.TXT)\t/\xEF\xBD\xB6\xEF\xBE\x85.txt\n"
            "file\t1024\t1995-07-14 12:34:56\t20\tD+2\tONE.TXT\t(ONE.TXT)\t/ONE.TXT\n"
            "file\t3072\t1995-07-14 12:34:56\t20\tF+3 14+3\tFRAG.TXT\t(FRAG.TXT)\t/FRAG.TXT\n"
            "file\t1024\t1995-07-14 12:34:56\t20\t12+2\tTHREE.TXT\t(THREE.TXT)\t/THREE.TXT\n"
            "file\t1024\t1995-07-14 12:34:56\t20\t17+2\tSPAN.TXT\t(SPAN.TXT)\t/SPAN.TXT\n"
            "file\t20\t1995-07-14 12:34:56\t20\t19+1\tJIS.TXT\t(JIS.TXT)\t/JIS.TXT\n"
            "deleted\t2048\t1995-07-14 12:34:56\t20\t1A+4\t?ONE.TXT\t/?ONE.TXT\n");
  EXPECT_EQ(b.faults, "");
}

TEST(FatVolume, ADirectoryMetTwiceIsReadOnceAndChainsAreCutAsTheWalkCutsThem) {
  Image image = Map12();
  SetFirstCluster(EntryOf(image, kDoc, "SUB        "), 2);  // /DOC/SUB is /DOC again
  SetFat12(image, 0x16, 0x14);                              // FRAG.TXT: F-11 14-16 14 ...
  Built b(image);
  std::string listing;
  List(b.volume, FatVolume::kRoot, listing);
  EXPECT_NE(listing.find("\t/DOC/SUB\n(/DOC/SUB not walked)\nfile\t12\t"), std::string::npos)
      << listing;
  EXPECT_NE(listing.find("\tF+3 14+3\tFRAG.TXT\t"), std::string::npos) << listing;
}

TEST(FatVolume, ChainRunsStopWhereTheChainGoesWrong) {
  struct Case {
    const char* what;
    std::function<void(Image&)> fault;
    uint64_t limit;
    std::string runs;
  } cases[] = {
      {"as made", [](Image&) {}, 100, "F+3 14+3"},
      {"cut at the limit", [](Image&) {}, 4, "F+3 14+1"},
      {"no clusters asked for", [](Image&) {}, 0, "-"},
      {"a loop to the first", [](Image& i) { SetFat12(i, 0x16, 0x0F); }, 100, "F+3 14+3"},
      {"a loop to the middle", [](Image& i) { SetFat12(i, 0x16, 0x14); }, 100, "F+3 14+3"},
      {"a cluster onto itself", [](Image& i) { SetFat12(i, 0x0F, 0x0F); }, 100, "F+1"},
      {"out of the data area", [](Image& i) { SetFat12(i, 0x10, 0xF00); }, 100, "F+2"},
      {"into a free cluster", [](Image& i) { SetFat12(i, 0x10, 0x30); }, 100, "F+2"},
      {"into a bad cluster",
       [](Image& i) {
         SetFat12(i, 0x10, 0x30);
         SetFat12(i, 0x30, 0xFF7);
       },
       100, "F+2"},
      {"a first cluster that is free", [](Image& i) { SetFat12(i, 0x0F, 0); }, 100, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image image = Map12();
    c.fault(image);
    Built b(image);
    std::string runs;
    const uint64_t n = b.volume.ForEachChainRun(0x0F, c.limit, [&](uint32_t first, uint32_t count) {
      char piece[32];
      std::snprintf(piece, sizeof piece, "%s%X+%X", runs.empty() ? "" : " ", first, count);
      runs += piece;
    });
    EXPECT_EQ(runs.empty() ? "-" : runs, c.runs);
    uint64_t sum = 0;
    for (size_t at = 0; at < runs.size();) {
      size_t plus = runs.find('+', at), end = runs.find(' ', plus);
      sum += std::stoul(runs.substr(plus + 1, end - plus - 1), nullptr, 16);
      at = end == std::string::npos ? runs.size() : end + 1;
    }
    EXPECT_EQ(n, sum);
  }
}

TEST(FatVolume, ADeletedFilesGuessIsGivenOnlyWhenAllOfItIsFree) {
  // ?ONE.TXT's guess is 1A-1D; 19 and 1E, around it, are JIS.TXT's and a lost one.
  struct Case {
    uint32_t taken;
    const char* runs;
  } cases[] = {{0, "1A+4"}, {0x1C, "-"}, {0x1D, "-"}, {0x1E, "1A+4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taken);
    Image image = Map12();
    if (c.taken != 0) SetFat12(image, c.taken, 0xFFF);
    Built b(image);
    DirEntry gone;
    ASSERT_TRUE(b.volume.Find({"?ONE.TXT"}, gone, true));
    EXPECT_EQ(RunsText(b.volume, gone), c.runs);
    EXPECT_FALSE(b.volume.Find({"?ONE.TXT"}, gone));  // a deleted entry only when asked for
  }
}

TEST(FatVolume, FindTakesShortAndLongNamesInAnyCase) {
  Built b(Map12());
  struct Case {
    std::vector<std::string> words;
    bool found;
    std::string path;
  } cases[] = {
      {{}, true, "/"},
      {{"doc", "sub", "a LONG file name.txt"}, true, "/DOC/SUB/A long file name.txt"},
      {{"DOC", "SUB", "alongf~1.txt"}, true, "/DOC/SUB/A long file name.txt"},
      {{"\xEF\xBD\xB6\xEF\xBE\x85.TXT"}, true, "/\xEF\xBD\xB6\xEF\xBE\x85.txt"},
      {{"ONE.TXT", "X"}, false, ""},  // a file is no directory
      {{"MAP12"}, false, ""},         // nor is the label a file
      {{"DOC", "NONE"}, false, ""},
      {{"XNE.TXT"}, false, ""},  // ONE.TXT but for its first letter
      {{"ONE.TXX"}, false, ""},  // and its last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DirEntry e;
    ASSERT_EQ(b.volume.Find(c.words, e), c.found);
    if (c.found) {
      EXPECT_EQ(b.volume.PathOf(e.Owner), c.path);
    }
  }
}

TEST(FatVolume, NextAndPreviousSectorsOfAnOwnerFollowItsChain) {
  // map12: FRAG.TXT in sectors 30-32 and 35-37; the root 3-22; ?ONE.TXT's guess 3B-3E.
  // map128: two sectors a cluster.
  struct Case {
    const char* image;
    uint32_t sector;
    bool hasNext;
    uint32_t next;
    bool hasPrevious;
    uint32_t previous;
  } cases[] = {
      {"map12.img", 0x30, true, 0x31, false, 0},   {"map12.img", 0x32, true, 0x35, true, 0x31},
      {"map12.img", 0x35, true, 0x36, true, 0x32}, {"map12.img", 0x37, false, 0, true, 0x36},
      {"map12.img", 0x03, true, 0x04, false, 0},   {"map12.img", 0x22, false, 0, true, 0x21},
      {"map12.img", 0x3B, true, 0x3C, false, 0},   {"map12.img", 0x3E, false, 0, true, 0x3D},
      {"map12.img", 0x40, false, 0, false, 0},     {"map12.img", 0x00, false, 0, false, 0},
      {"map12.img", 0x01, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sector);
    Built b(ReadWholeFile(FixturePath(std::string("map/") + c.image)));
    uint32_t next = 0, previous = 0;
    EXPECT_EQ(b.volume.NextOfOwner(c.sector, next), c.hasNext);
    if (c.hasNext) {
      EXPECT_EQ(next, c.next);
    }
    EXPECT_EQ(b.volume.PreviousOfOwner(c.sector, previous), c.hasPrevious);
    if (c.hasPrevious) {
      EXPECT_EQ(previous, c.previous);
    }
  }
}

TEST(FatVolume, TheRootOfAVolumeCutShortEndsAtTheDrivesEnd) {
  Image image = Map12();
  image.resize(9 * kSector);  // the root's sectors 3 to 8 only
  MemorySectorSource source(image.data(), image.size(), kSector);
  ShiftJisCharset charset;
  FatVolume volume;
  FaultReport report = [](const VolumeFault&) {};
  ASSERT_TRUE(volume.Build(source, charset, report));
  uint32_t next = 0;
  EXPECT_TRUE(volume.NextOfOwner(7, next));
  EXPECT_EQ(next, 8u);
  EXPECT_FALSE(volume.NextOfOwner(8, next));
}

TEST(FatVolume, SectorsOfAClusterOfTwoAreOneOwnersInTurn) {
  Built b(ReadWholeFile(FixturePath("map/map128.img")), 128);
  DirEntry one;
  ASSERT_TRUE(b.volume.Find({"ONE.TXT"}, one));
  std::vector<uint32_t> sectors;
  b.volume.ForEachDataRun(one, [&](uint32_t first, uint32_t count) {
    for (uint32_t c = first; c < first + count; ++c) {
      for (uint32_t k = 0; k < 2; ++k) {
        sectors.push_back(static_cast<uint32_t>(b.volume.ClusterSector(c)) + k);
      }
    }
  });
  ASSERT_EQ(sectors.size(), 8u);  // 1024 bytes
  for (size_t i = 0; i < sectors.size(); ++i) {
    SCOPED_TRACE(i);
    uint32_t s = 0;
    EXPECT_EQ(b.volume.At(sectors[i]).Owner, one.Owner);
    EXPECT_EQ(b.volume.NextOfOwner(sectors[i], s), i + 1 < sectors.size());
    if (i + 1 < sectors.size()) {
      EXPECT_EQ(s, sectors[i + 1]);
    }
    EXPECT_EQ(b.volume.PreviousOfOwner(sectors[i], s), i > 0);
    if (i > 0) {
      EXPECT_EQ(s, sectors[i - 1]);
    }
  }
}

TEST(NameText, ShiftJisBothWaysWithAReplacementForWhatHasNoCharacter) {
  ShiftJisCharset charset;
  struct To {
    const char* utf8;
    bool all;
    const char* sjis;
  } to[] = {
      {"A\x7F", true, "A\x7F"},   {"\xE6\xBC\xA2\xEF\xBD\xB6", true, "\x8A\xBF\xB6"},  // 漢ｶ
      {"\xC2\x80", false, "?"},    // U+0080: no Shift_JIS
      {"\xC3\xA9x", false, "?x"},  // é
      {"\xE8\x96", false, "??"},   // cut short: two bytes, no character
  };
  for (const To& c : to) {
    SCOPED_TRACE(c.utf8);
    std::string out;
    EXPECT_EQ(charset.ToShiftJis(c.utf8, out), c.all);
    EXPECT_EQ(out, c.sjis);
  }
  struct From {
    std::string sjis, utf8;
  } from[] = {
      {"\x8A\xBF\xB6", "\xE6\xBC\xA2\xEF\xBD\xB6"},      // 漢ｶ
      {std::string("a\0b", 3), std::string("a\0b", 3)},  // a NUL is a character
      {"\x81", "\xEF\xBF\xBD"},                          // a lead at the end
      {"\x81 ", "\xEF\xBF\xBD "},                        // a lead before no trail
      {"\x80\xA0", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // bytes with no character
  };
  for (const From& c : from) {
    SCOPED_TRACE(c.sjis);
    std::string out;
    charset.FromShiftJis(reinterpret_cast<const uint8_t*>(c.sjis.data()), c.sjis.size(), out);
    EXPECT_EQ(out, c.utf8);
  }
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
      {"\xE8\x96\x87", false, "\xE8\x96\x87"},       // 薇 stays
      {"\xC2\x9F\xC2\xA0", false, "\\x9F\xC2\xA0"},  // the last C1 control; NBSP stays
      {"\xE2\x80\x8A\xE2\x80\x8B\xE2\x80\x8F\xE2\x80\x90", false,
       "\xE2\x80\x8A\\xE2\\x80\\x8B\\xE2\\x80\\x8F\xE2\x80\x90"},  // zero-width, the marks
      {"\xE2\x80\xA7\xE2\x80\xA8\xE2\x80\xAE\xE2\x80\xAF", false,
       "\xE2\x80\xA7\\xE2\\x80\\xA8\\xE2\\x80\\xAE\xE2\x80\xAF"},  // separators, overrides
      {"\xE2\x81\xA5\xE2\x81\xA6\xE2\x81\xA9\xE2\x81\xAA\xEF\xBB\xBF\xEF\xBB\xBE", false,
       "\xE2\x81\xA5\\xE2\\x81\\xA6\\xE2\\x81\\xA9\xE2\x81\xAA\\xEF\\xBB\\xBF\xEF\xBB"
       "\xBE"},  // isolates,
                 // BOM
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
