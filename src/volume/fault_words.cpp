// One sentence for each fault of the volume, and the fields that fill its placeholders.
#include "volume/fault_words.h"

#include "core/hex.h"
#include "text/translate.h"
#include "text/worded.h"

namespace zonpel {

// Turns a fault's code into an English sentence, wrapped in N_ for translation, and then into a
// finished line. FaultLine fetches the sentence here and hands it to Worded with a list of fields
// whose order must match the numbered placeholders, {0} being the owner's path throughout. The two
// switches therefore change together: a new code needs its sentence here and its list there, and
// renumbered placeholders need the list reordered. Neither switch has a default; a value outside
// the listed codes gets an empty sentence here and the bare path there.
const char* FaultSentence(VolumeFaultCode code) {
  using C = VolumeFaultCode;
  switch (code) {
    case C::PastDriveEnd:
      return N_("{0}: the volume's {1} sectors run past the drive's end at {2}");
    case C::FatShort:
      return N_("{0}: the FAT holds {1} entries for {2} clusters; the rest count as free");
    case C::FatUnread:
      return N_("{0}: FAT sectors {1}-{2} cannot be read; their clusters count as free");
    case C::FatFromCopy:
      return N_("{0}: FAT sector {1} cannot be read; its copy in FAT {2} is read instead");
    case C::FatSectorShort:
      return N_(
          "{0}: FAT sector {1} reads only {2} of its {3} bytes; the rest of its entries "
          "count as free");
    case C::FirstOutside:
      return N_("{0}: its first cluster {1} lies outside the data area");
    case C::LeavesData:
      return N_("{0}: its chain leaves the data area after cluster {1} with {2}");
    case C::IntoFree:
      return N_("{0}: its chain runs into cluster {1}, which the FAT marks free");
    case C::IntoBad:
      return N_("{0}: its chain runs into cluster {1}, which the FAT marks bad");
    case C::LoopsBack:
      return N_("{0}: its chain loops back to cluster {1}");
    case C::CrossLinked:
      return N_("{0}: cluster {1} is also in the chain of {2}");
    case C::WalkedOnce:
      return N_("{0}: the directory is walked once, as {1}");
    case C::DirUnread:
      return N_("{0}: directory sector {1} cannot be read");
    case C::DirSectorShort:
      return N_("{0}: directory sector {1} reads only {2} of its {3} bytes");
    case C::NoFirstCluster:
      return N_("{0}: the directory has no first cluster");
    case C::ChainShort:
      return N_("{0}: its chain of {1} clusters is shorter than its size ({2} clusters)");
  }
  return "";
}

std::string FaultLine(const Volume& volume, const VolumeFault& fault, Volume::PathStyle style) {
  using C = VolumeFaultCode;
  const char* sentence = FaultSentence(fault.Code);
  const std::string path = volume.PathOf(fault.Owner, style);
  // Sector and cluster numbers and their totals go out in hexadecimal, so cluster 26 reads 1A.
  // Byte counts and the FAT copy's number go through std::to_string instead and stay decimal.
  auto hex = [](uint32_t value) { return HexText(value, 1); };
  switch (fault.Code) {
    case C::PastDriveEnd:
      return Worded(sentence, {path, hex(fault.Count), hex(fault.Sector)});
    // Both sentences set what is there against what is needed: a chain of 3 clusters for a size
    // that takes 5 fills {1} with 3 and {2} with 5.
    case C::FatShort:
    case C::ChainShort:
      return Worded(sentence, {path, hex(fault.Count), hex(fault.Wanted)});
    case C::FatUnread:
      return Worded(sentence, {path, hex(fault.Sector), hex(fault.Last)});
    // Count carries the number of the FAT that was read instead, not a quantity.
    case C::FatFromCopy:
      return Worded(sentence, {path, hex(fault.Sector), std::to_string(fault.Count)});
    case C::FatSectorShort:
    case C::DirSectorShort:
      return Worded(sentence, {path, hex(fault.Sector), std::to_string(fault.Got),
                               std::to_string(fault.Size)});
    case C::FirstOutside:
    case C::IntoFree:
    case C::IntoBad:
    case C::LoopsBack:
      return Worded(sentence, {path, hex(fault.Cluster)});
    case C::LeavesData:
      return Worded(sentence, {path, hex(fault.Cluster), hex(fault.Next)});
    // Other is an owner too, so its path is written in the same style as the first.
    case C::CrossLinked:
      return Worded(sentence, {path, hex(fault.Cluster), volume.PathOf(fault.Other, style)});
    case C::WalkedOnce:
      return Worded(sentence, {path, volume.PathOf(fault.Other, style)});
    case C::DirUnread:
      return Worded(sentence, {path, hex(fault.Sector)});
    case C::NoFirstCluster:
      return Worded(sentence, {path});
  }
  return path;
}

}  // namespace zonpel
