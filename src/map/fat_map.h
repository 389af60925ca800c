// What each sector of a FAT volume is: the layout from the boot sector, the owners from the
// first FAT and a walk of the directory tree from the root. Chains that loop, cross or leave
// the data area are cut where they go wrong, each fault reported once, and the walk goes
// on; every step of the work is bounded by the clusters and the directory entries. What is
// kept: the first FAT (each entry with its cluster's role in its spare bits), one directory's
// clusters at a time, and for each owner that holds clusters its name and one head per
// stretch of consecutive clusters it holds, as the map's lines, in sector order, name them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "map/name_text.h"
#include "map/sector_source.h"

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
  None,  // no FAT file system: nothing is known of the sector
};

// The one word a map line gives a role ("fat" without its number).
const char* RoleWord(Role role);

// The layout of a volume as its boot sector gives it.
struct FatLayout {
  int Bits = 0;  // 12, 16 or 32
  uint32_t BytesPerSector = 0;
  uint32_t SectorsPerCluster = 0;
  uint32_t ReservedSectors = 0;
  uint32_t Fats = 0;
  uint32_t SectorsPerFat = 0;
  uint32_t RootSectors = 0;  // FAT12 and FAT16: the fixed root directory
  uint32_t FsSectors = 0;    // the volume's own total
  uint32_t Sectors = 0;      // the total cut at the drive's end
  uint64_t FatStart = 0, RootStart = 0, DataStart = 0;
  uint32_t Clusters = 0;      // the data clusters of the volume
  uint32_t RootCluster = 0;   // FAT32
  uint32_t FsInfoSector = 0;  // FAT32, 0 for none
  uint32_t BackupSector = 0;  // FAT32, 0 for none
};

// Fills layout from the first size bytes of sector 0; false when they hold no valid FAT
// boot sector.
bool ReadFatLayout(const uint8_t* sector0, size_t size, FatLayout& layout);

// One run of consecutive sectors that share a role and an owner.
struct MapRun {
  uint32_t First = 0, Last = 0;
  Role What = Role::None;
  uint32_t FatNumber = 0;  // Role::Fat: 1 for the first copy
  bool HasClusters = false;
  uint32_t FirstCluster = 0, LastCluster = 0;
  uint32_t Owner = 0;  // kNoOwner when none
};

// A fault of the volume, one line of text (the path and what is wrong).
using FaultReport = std::function<void(const std::string& text)>;

class FatMap {
 public:
  static constexpr uint32_t kNoOwner = 0xFFFFFFFF;

  // Reads the volume of source: its layout, its first FAT, its tree. target (when not
  // null) is a path of the volume, split into its words, whose owner Target gives
  // afterwards. Returns false when sector 0 cannot be read or holds no valid FAT boot
  // sector.
  bool Build(SectorSource& source, Charset& charset, const FaultReport& report,
             const std::vector<std::string>* target = nullptr);

  const FatLayout& Layout() const { return layout_; }

  // The owner that the target path names, kNoOwner when it is not on the volume.
  uint32_t Target() const { return target_; }

  // Calls visit for each run from sector first to last (cut to the volume) in order.
  void ForEachRun(uint32_t first, uint32_t last,
                  const std::function<void(const MapRun&)>& visit) const;

  // The role (a FAT's number with it) and owner of one sector (Role::None past the volume's
  // end).
  void At(uint32_t sector, Role& role, uint32_t& fatNumber, uint32_t& owner) const;

  // Whether cluster is the owner's, also as the second owner of a cross-linked cluster.
  bool OwnsCluster(uint32_t owner, uint32_t cluster) const;

  // The path of owner from the root, "/" separated, its characters escaped.
  std::string PathOf(uint32_t owner) const;

 private:
  struct Owner {
    uint32_t Parent;
    uint32_t NameAt;  // in names_, where the name runs up to the next owner's
  };
  struct Pending {
    uint32_t Owner;
    uint32_t FirstCluster;  // 0: the fixed root
    uint32_t Matched;       // the words of the target that its path matches; ~0: none
  };
  struct DeletedGuess {
    uint32_t Owner, FirstCluster, Count;
    bool Good;  // all of its clusters are free
  };
  // The first cluster of a stretch of clusters of one owner; the owner of an owned cluster
  // is that of the nearest stretch that starts at or before it.
  struct Head {
    uint32_t Cluster, Owner;
    bool operator<(const Head& other) const { return Cluster < other.Cluster; }
  };

  uint32_t AddOwner(uint32_t parent, std::string_view name);
  void Report(uint32_t owner, const std::string& what);
  // Reads the first FAT into fat_; sectors that fail count as free, and are said.
  void ReadFat();
  uint32_t Value(uint32_t cluster) const { return fat_[cluster] & kValueMask; }
  uint32_t Code(uint32_t cluster) const { return fat_[cluster] >> kCodeShift & kCodeBits; }
  void SetCode(uint32_t cluster, uint32_t code) {
    fat_[cluster] = (fat_[cluster] & ~(kCodeBits << kCodeShift)) | code << kCodeShift;
  }
  void AddHead(uint32_t cluster, uint32_t owner);
  // The owner of an owned cluster while the walk goes on (its heads in sorted blocks), and
  // once it is done (its heads sorted, hint the index of the last one found).
  uint32_t OwnerDuringWalk(uint32_t cluster) const;
  uint32_t OwnerAt(uint32_t cluster, size_t& hint) const;
  bool IsEnd(uint32_t value) const;
  bool IsBad(uint32_t value) const;
  // Claims the chain from first for owner as role, at most limit clusters; the clusters
  // claimed in order go to chain when it is given. Returns the number claimed.
  uint32_t Claim(uint32_t owner, uint32_t first, Role role, uint64_t limit,
                 std::vector<uint32_t>* chain, uint64_t wanted);
  void Walk(const Pending& dir);
  void Entry(const Pending& dir, const uint8_t* e, std::string_view longName);
  void MarkDeleted();
  Role SectorRole(uint32_t sector, uint32_t& fatNumber, uint32_t& cluster, uint32_t& owner,
                  size_t& hint) const;

  // Each cluster's entry of fat_: its FAT value in the low 28 bits, above them the code of its
  // role (kCode...) and, while a chain is claimed, whether it is in that chain.
  static constexpr uint32_t kValueMask = 0x0FFFFFFF;
  static constexpr uint32_t kCodeShift = 28;
  static constexpr uint32_t kCodeBits = 7;
  static constexpr uint32_t kMine = 0x80000000;
  static constexpr uint32_t kCodeNone = 0, kCodeDir = 1, kCodeFile = 2, kCodeCross = 3,
                            kCodeDeleted = 4;

  SectorSource* source_ = nullptr;
  Charset* charset_ = nullptr;
  const FaultReport* report_ = nullptr;
  const std::vector<std::string>* targetWords_ = nullptr;
  FatLayout layout_;
  uint32_t mapped_ = 0;        // clusters 2 to mapped_ + 1 lie on the drive
  bool backupFsInfo_ = false;  // the sector after the backup boot sector is an FSInfo copy
  std::vector<uint32_t> fat_;  // the next cluster of each, as the first FAT says, and its role
  // The heads of the owners' stretches: while the walk goes on, sorted blocks of decreasing
  // sizes (powers of two) whose sizes blocks_ holds; then sorted whole.
  std::deque<Head> heads_;
  std::vector<uint32_t> blocks_;
  std::vector<std::pair<uint32_t, uint32_t>> crossed_;  // (cluster, its later owner)
  // Kept in pieces of a fixed size, which grow without a second copy of all that is there.
  std::deque<Owner> owners_;
  std::deque<char> names_;
  std::vector<Pending> pending_;
  std::vector<DeletedGuess> deleted_;
  uint32_t target_ = kNoOwner;
  std::vector<uint8_t> buffer_;
};

}  // namespace zonpel
