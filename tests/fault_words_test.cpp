// The volume's fault values worded: every code's sentence with its fields and paths, in one
// table.
#include "volume/fault_words.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "map12_image.h"
#include "volume/fat_volume.h"
#include "volume/sector_source.h"

namespace zonpel {
namespace {

using testing::Image;
using testing::Map12;

// Members are initialised in the order they are declared, so image has to stay above source, which
// is given its data and size.
struct Built {
  Image image = Map12();
  MemorySectorSource source{image.data(), image.size(), 512};
  ShiftJisCharset charset;
  FaultReport report = [](const VolumeFault&) {};
  FatVolume volume;
  // A constructor can't use ASSERT_TRUE, which returns from the function it stands in. A failed
  // build is therefore recorded, and the test runs on with whatever volume there is.
  Built() { EXPECT_TRUE(volume.Build(source, charset, report)); }
  // Takes the path as one word for each level, so {"DOC", "SUB"} is /DOC/SUB. A failed lookup
  // fails the test but does not stop it, and the Owner of the entry as it then stands is returned.
  uint32_t OwnerOf(std::vector<std::string> words) {
    DirEntry entry;
    EXPECT_TRUE(volume.Find(words, entry));
    return entry.Owner;
  }
};

// Each code is given the same fault, whose number fields all differ, so a sentence that takes the
// wrong field shows a wrong number. Count is 0x1A2B: most sentences that use it print it in hex as
// 1A2B, but FatFromCopy names the FAT in decimal, 6699. The byte counts 128 and 512 are decimal
// too.
TEST(FaultWords, EveryCodeIsWordedWithItsFields) {
  Built b;
  const uint32_t doc = b.OwnerOf({"DOC"});
  const uint32_t sub = b.OwnerOf({"DOC", "SUB"});
  using C = VolumeFaultCode;
  const struct {
    C code;
    const char* line;
  } cases[] = {
      {C::PastDriveEnd, "/DOC: the volume's 1A2B sectors run past the drive's end at 3C"},
      {C::FatShort, "/DOC: the FAT holds 1A2B entries for 7F clusters; the rest count as free"},
      {C::FatUnread, "/DOC: FAT sectors 3C-4D cannot be read; their clusters count as free"},
      {C::FatFromCopy, "/DOC: FAT sector 3C cannot be read; its copy in FAT 6699 is read instead"},
      {C::FatSectorShort,
       "/DOC: FAT sector 3C reads only 128 of its 512 bytes; the rest of its entries count as "
       "free"},
      {C::FirstOutside, "/DOC: its first cluster FFE lies outside the data area"},
      {C::LeavesData, "/DOC: its chain leaves the data area after cluster FFE with FFF"},
      {C::IntoFree, "/DOC: its chain runs into cluster FFE, which the FAT marks free"},
      {C::IntoBad, "/DOC: its chain runs into cluster FFE, which the FAT marks bad"},
      {C::LoopsBack, "/DOC: its chain loops back to cluster FFE"},
      {C::CrossLinked, "/DOC: cluster FFE is also in the chain of /DOC/SUB"},
      {C::WalkedOnce, "/DOC: the directory is walked once, as /DOC/SUB"},
      {C::DirUnread, "/DOC: directory sector 3C cannot be read"},
      {C::DirSectorShort, "/DOC: directory sector 3C reads only 128 of its 512 bytes"},
      {C::NoFirstCluster, "/DOC: the directory has no first cluster"},
      {C::ChainShort, "/DOC: its chain of 1A2B clusters is shorter than its size (7F clusters)"},
  };
  std::set<std::string> sentences;
  for (const auto& c : cases) {
    VolumeFault f;
    // Owner and Other hold numbers, not paths. FaultLine needs the volume to turn them into /DOC
    // and /DOC/SUB, which is why both come from lookups in the same volume.
    f.Owner = doc;
    f.Code = c.code;
    f.Cluster = 0xFFE;
    f.Next = 0xFFF;
    f.Sector = 0x3C;
    f.Last = 0x4D;
    f.Got = 128;
    f.Size = 512;
    f.Count = 0x1A2B;
    f.Wanted = 0x7F;
    f.Other = sub;
    EXPECT_EQ(FaultLine(b.volume, f), c.line) << static_cast<int>(c.code);
    // Collects the sentence before any field is filled in. The set drops duplicates, so its size
    // matches the table's only if no two codes share a wording.
    sentences.insert(FaultSentence(c.code));
  }
  // Each code has a sentence of its own.
  EXPECT_EQ(sentences.size(), sizeof cases / sizeof cases[0]);
  EXPECT_EQ(sentences.count(""), 0u);
}

// Two owners have no path of names to print: kRoot is worded as "/" and kNoOwner as "-".
TEST(FaultWords, TheVolumesFaultsAreTheRootsAndNoOwnerIsADash) {
  Built b;
  VolumeFault f;
  f.Code = VolumeFaultCode::CrossLinked;
  f.Owner = FatVolume::kRoot;
  f.Cluster = 2;
  f.Other = FatVolume::kNoOwner;
  EXPECT_EQ(FaultLine(b.volume, f), "/: cluster 2 is also in the chain of -");
}

}  // namespace
}  // namespace zonpel
