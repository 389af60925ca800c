// The volume that the map, the search, the picture, the listing, the copy and the view ask:
// what each sector is and whose, the tree of directories, each file's data in runs of
// clusters, and each owner's path. Each file system is one implementation (FatVolume in
// volume/fat_volume.h); ReadVolume picks the one that the disk holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "volume/name_text.h"
#include "volume/sector_source.h"

namespace zonpel {

enum class Role : uint8_t {
  Boot,
  FsInfo,
  Backup,
  Reserved,
  Fat,  // with the copy's number
  Root,
  Dir,
  File,
  Free,
  Bad,
  Lost,
  Cross,
  Deleted,
  Tail,
  None,  // no file system: nothing is known of the sector
};

// The one word a map line gives a role ("fat" without its number).
const char* RoleWord(Role role);

// What is wrong with the volume where it is read, each with the fields of VolumeFault
// that it names.
enum class VolumeFaultCode : uint8_t {
  PastDriveEnd,    // the volume's Count sectors run past the drive's end at Sector
  FatShort,        // the FAT holds Count entries for Wanted clusters
  FatUnread,       // FAT sectors Sector to Last cannot be read
  FatFromCopy,     // FAT sector Sector cannot be read, and its copy in FAT Count is taken
  FatSectorShort,  // FAT sector Sector reads only Got of its Size bytes
  FirstOutside,    // the owner's first cluster Cluster lies outside the data area
  LeavesData,      // its chain leaves the data area after Cluster, with Next
  IntoFree,        // its chain runs into Cluster, which the FAT marks free
  IntoBad,         // its chain runs into Cluster, which the FAT marks bad
  LoopsBack,       // its chain loops back to Cluster
  CrossLinked,     // Cluster is also in the chain of Other
  WalkedOnce,      // the directory is reached again and walked once, as Other
  DirUnread,       // directory sector Sector cannot be read
  DirSectorShort,  // directory sector Sector reads only Got of its Size bytes
  NoFirstCluster,  // the directory has no first cluster
  ChainShort,      // its chain of Count clusters is shorter than its size (Wanted clusters)
};

// A fault of the volume met while it is read: the owner whose path it concerns (the root
// for the volume's own), its code and fields. Unread: a sector of the FAT or of a directory
// could not be read whole, so what the volume says may be short of the disk.
struct VolumeFault {
  uint32_t Owner = 0;
  VolumeFaultCode Code = VolumeFaultCode::NoFirstCluster;
  uint32_t Cluster = 0, Next = 0;
  uint32_t Sector = 0, Last = 0;
  uint32_t Got = 0, Size = 0;
  uint32_t Count = 0, Wanted = 0;
  uint32_t Other = 0xFFFFFFFF;  // another owner, or none
  bool Unread = false;
};
using FaultReport = std::function<void(const VolumeFault& fault)>;

// What a sector is: its role (a FAT's number with it), its cluster (0 outside the data
// area) and its owner (Volume::kNoOwner for none).
struct SectorInfo {
  Role What = Role::None;
  uint32_t FatNumber = 0;
  uint32_t Cluster = 0;
  uint32_t Owner = 0xFFFFFFFF;
};

// One entry of a directory as it stands on the disk ("." and ".." are never given).
struct DirEntry {
  enum class Kind : uint8_t { File, Dir, Label, Deleted };
  Kind What = Kind::File;
  std::string Name;        // the long name where a valid one stands, else ShortName (UTF-8)
  std::string ShortName;   // NAME.EXT, blanks dropped; a deleted entry's first character '?'
  std::string ShortBytes;  // the same as the disk's Shift_JIS bytes
  bool LongName = false;   // Name is a long name
  uint8_t Attributes = 0;
  uint32_t Size = 0;
  uint16_t Time = 0, Date = 0;  // of the last write, as DOS stores them
  uint32_t FirstCluster = 0;
  uint32_t Owner = 0xFFFFFFFF;  // the volume's owner of the entry, or kNoOwner
};

// The sizes of a volume that its callers count in: sectors, clusters and where the root is.
struct VolumeShape {
  uint32_t BytesPerSector = 0;
  uint32_t SectorsPerCluster = 0;
  uint32_t OwnSectors = 0;  // the volume's own total of sectors
  uint32_t Sectors = 0;     // the total cut at the drive's end
  uint32_t Clusters = 0;    // the data clusters, numbered from 2
  bool FixedRoot = false;   // the root directory lies before the clusters, from RootStart
  uint64_t RootStart = 0;
};

class Volume {
 public:
  static constexpr uint32_t kNoOwner = 0xFFFFFFFF;
  static constexpr uint32_t kRoot = 0;  // the root directory's owner

  virtual ~Volume() = default;

  // The volume's sizes, cut at the drive's end.
  virtual VolumeShape Shape() const = 0;

  // What sector is (Role::None past the volume's end).
  virtual SectorInfo At(uint32_t sector) const = 0;
  // The same, faster when sectors are asked for in order: hint is kept between calls
  // (start it at 0).
  virtual SectorInfo At(uint32_t sector, size_t& hint) const = 0;

  // The first sector of cluster (a cluster of the data area, 2 on).
  virtual uint64_t ClusterSector(uint32_t cluster) const = 0;

  // The last sector of the stretch from sector (whose At is at) that shares its role: its
  // cluster's last, or the last of the area it lies in where the whole area has one role
  // (a FAT copy, the fixed root, the tail); sector itself where none is longer.
  virtual uint64_t StretchEnd(uint32_t sector, const SectorInfo& at) const = 0;

  // How PathOf writes a path: UTF-8; UTF-8 for a Shift_JIS stream (each character of a long
  // name that Shift_JIS lacks as '?'); or that stream's own bytes, a short name's bytes as
  // the disk has them.
  enum class PathStyle : uint8_t { Utf8, ShiftJisOnly, ShiftJisBytes };

  // The path of owner from the root, "/" separated, each name escaped for a terminal
  // (AppendEscaped, AppendShortNameBytes); "-" for kNoOwner.
  virtual std::string PathOf(uint32_t owner, PathStyle style = PathStyle::Utf8) const = 0;
  // The owner's own name as the disk gives it (UTF-8, not escaped); "" for the root.
  virtual std::string NameOf(uint32_t owner) const = 0;
  // The owner's parent directory, kNoOwner for the root.
  virtual uint32_t ParentOf(uint32_t owner) const = 0;

  // Calls visit for each entry of directory dir (an owner, kRoot for the root) in directory
  // order, up to its end mark; a sector that cannot be read is skipped, one read short is
  // read as far as it goes. visit may read another directory (a walk of the tree). False
  // when dir is not a directory that the volume read.
  virtual bool ForEachEntry(uint32_t dir,
                            const std::function<void(const DirEntry&)>& visit) const = 0;

  // The entry that path (its words, short or long names, ASCII letters in any case) names;
  // no words: the root. deleted: deleted entries are named too (their '?' included). False
  // when it is not on the volume.
  virtual bool Find(const std::vector<std::string>& words, DirEntry& entry,
                    bool deleted = false) const = 0;

  // Calls visit(first, count) for each run of consecutive clusters that entry's data lies
  // in, in the file's order. Returns the number of clusters visited.
  virtual uint64_t ForEachDataRun(
      const DirEntry& entry,
      const std::function<void(uint32_t first, uint32_t count)>& visit) const = 0;

  // The next and the previous sector of the same owner as sector (At's owner), in the order
  // of its data, which may run through clusters it shares with a later owner; false when
  // there is none (the owner's first or last sector, or a sector with no owner).
  virtual bool NextOfOwner(uint32_t sector, uint32_t& next) const = 0;
  virtual bool PreviousOfOwner(uint32_t sector, uint32_t& previous) const = 0;
};

// The words of a PATH as Find takes them: "/" or "\" separated, empty ones (a leading "/")
// dropped.
std::vector<std::string> PathWords(std::string_view path);

// Where a fault of a volume being read goes, with the volume (whose PathOf names it).
using VolumeReport = std::function<void(const Volume& volume, const VolumeFault& fault)>;

// Reads the volume of source with the file system that it holds, each fault met going to
// report; nullptr when sector 0 cannot be read or holds no file system that zonpel reads.
// source and charset must outlive the volume.
std::unique_ptr<Volume> ReadVolume(SectorSource& source, Charset& charset,
                                   const VolumeReport& report);

// Whether the first size bytes of sector 0 hold a file system that zonpel reads; shape
// gets what that sector gives of its sizes (BytesPerSector, SectorsPerCluster, OwnSectors).
bool ProbeVolume(const uint8_t* sector0, size_t size, VolumeShape& shape);

}  // namespace zonpel
