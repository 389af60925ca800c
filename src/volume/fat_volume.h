// The FAT volume (FAT12, FAT16, FAT32), one file system behind volume/volume.h: the layout
// from the boot sector, the first FAT and its chains, the directory tree walked from the
// root, and the owner and role of every cluster and sector. Chains that loop, cross or leave
// the data area are cut where they go wrong, each fault reported once, and the walk goes
// on; every step of the work is bounded by the clusters and the directory entries. What is
// kept: the first FAT (each entry with its cluster's role in its spare bits), each owner's
// name, for each directory walked its first cluster and first entry's owner, and one head
// per stretch of consecutive clusters an owner holds. Directories are read again from the
// drive when they are asked for, never kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "volume/name_text.h"
#include "volume/sector_source.h"
#include "volume/volume.h"

namespace zonpel {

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

// The sizes of a volume of layout, as Volume::Shape gives them.
VolumeShape FatShape(const FatLayout& layout);

class FatVolume final : public Volume {
 public:
  // Reads the volume of source: its layout, its first FAT, its tree; each fault met goes to
  // report. Returns false when sector 0 cannot be read or holds no valid FAT boot sector.
  // source and charset must outlive the volume (directories are read again from source).
  bool Build(SectorSource& source, Charset& charset, const FaultReport& report);

  // The layout the boot sector gives, cut at the drive's end.
  const FatLayout& Layout() const { return layout_; }
  VolumeShape Shape() const override { return FatShape(layout_); }

  SectorInfo At(uint32_t sector) const override;
  SectorInfo At(uint32_t sector, size_t& hint) const override;

  uint64_t ClusterSector(uint32_t cluster) const override {
    return layout_.DataStart + uint64_t{cluster - 2} * layout_.SectorsPerCluster;
  }

  uint64_t StretchEnd(uint32_t sector, const SectorInfo& at) const override;

  // Whether cluster is the owner's, also as the second owner of a cross-linked cluster.
  bool OwnsCluster(uint32_t owner, uint32_t cluster) const;

  std::string PathOf(uint32_t owner, PathStyle style = PathStyle::Utf8) const override;
  std::string NameOf(uint32_t owner) const override;
  uint32_t ParentOf(uint32_t owner) const override;

  // A directory of the walk is read again from the drive; false also for a directory met a
  // second time.
  bool ForEachEntry(uint32_t dir, const std::function<void(const DirEntry&)>& visit) const override;

  bool Find(const std::vector<std::string>& words, DirEntry& entry,
            bool deleted = false) const override;

  // Calls visit(first, count) for each run of consecutive clusters along the chain from
  // cluster first, in chain order, at most limit clusters in all; the chain is cut where it
  // leaves the data area, meets a free or bad cluster, or comes back to a cluster of its
  // own, as the walk cuts it. Returns the number of clusters visited.
  uint64_t ForEachChainRun(uint32_t first, uint64_t limit,
                           const std::function<void(uint32_t first, uint32_t count)>& visit) const;

  // A file's chain is cut at its size, a directory's is whole (each as ForEachChainRun); a
  // deleted file's is the guess: the clusters from its first one as many as its size needs,
  // and only when all of them are free.
  uint64_t ForEachDataRun(
      const DirEntry& entry,
      const std::function<void(uint32_t first, uint32_t count)>& visit) const override;

  bool NextOfOwner(uint32_t sector, uint32_t& next) const override;
  bool PreviousOfOwner(uint32_t sector, uint32_t& previous) const override;

 private:
  // An owner is its name; its parent is the directory whose walk made it.
  struct Owner {
    uint32_t NameAt;  // in names_, where the name runs up to the next owner's; kLongName
  };
  // A directory that the walk read: its first cluster (0 for the fixed root) and the owner
  // of its first entry that has one. The owners that its walk made follow on from there, up
  // to the next walked directory's Child, so that walked_, in the order of the walk, is in
  // the order of Child too.
  struct Walked {
    uint32_t Owner, First, Child;
  };
  struct Pending {
    uint32_t Owner;
    uint32_t FirstCluster;  // 0: the fixed root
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

  static constexpr uint32_t kLongName = 0x80000000;  // in NameAt: the name is a long name
  uint32_t AddOwner(std::string_view name, bool longName);
  // The bytes kept of owner's name: UTF-8 for a long name, the disk's for a short one.
  std::string StoredName(uint32_t owner) const;
  // The directory dir as the walk read it, or null.
  const Walked* WalkedDir(uint32_t dir) const;
  // The first cluster of owner's chain, as its entry gives it (0 when there is none).
  uint32_t FirstClusterOf(uint32_t owner) const;
  void Report(VolumeFault fault);
  // Reads n sectors (n times the sector size at most kReadBytes) from at into piece, sector
  // i at i times the sector size, each zero past the bytes that came; got[i] is how many of
  // sector i's bytes came (the sector size when whole, 0 when its read failed).
  void ReadPiece(uint64_t at, uint32_t n, uint8_t* piece, uint32_t* got) const;
  // Reads the first FAT into fat_; sectors that fail count as free, and are said.
  void ReadFat();
  // Where the sector of the first FAT at index cannot be read, the same sector of the next
  // FAT that reads whole goes into into (got its bytes), and is said.
  void TakeFatCopy(uint32_t index, uint8_t* into, uint32_t& got);
  uint32_t Value(uint32_t cluster) const { return fat_[cluster] & kValueMask; }
  uint32_t Code(uint32_t cluster) const { return fat_[cluster] >> kCodeShift & kCodeBits; }
  void SetCode(uint32_t cluster, uint32_t code) {
    fat_[cluster] = (fat_[cluster] & ~(kCodeBits << kCodeShift)) | code << kCodeShift;
  }
  // Whether cluster is one of the data area's that lie on the drive.
  bool InData(uint32_t cluster) const { return cluster >= 2 && cluster < uint64_t{mapped_} + 2; }
  // Records that a stretch of owner's clusters starts at cluster.
  void AddHead(uint32_t cluster, uint32_t owner);
  // The owner of an owned cluster while the walk goes on (its heads in sorted blocks), and
  // once it is done (its heads sorted, hint the index of the last one found).
  uint32_t OwnerDuringWalk(uint32_t cluster) const;
  uint32_t OwnerAt(uint32_t cluster, size_t& hint) const;
  // Whether a FAT value ends a chain, or marks its cluster bad, in this FAT's size.
  bool IsEnd(uint32_t value) const;
  bool IsBad(uint32_t value) const;
  // The number of clusters of the chain from first, cut as ForEachChainRun cuts it.
  uint64_t ChainLength(uint32_t first, uint64_t limit) const;
  // Claims the chain from first for owner as role, at most limit clusters. Returns the
  // number claimed.
  uint32_t Claim(uint32_t owner, uint32_t first, Role role, uint64_t limit, uint64_t wanted);
  // Reads directory firstCluster (0: the fixed root) entry by entry, calling entry for
  // each; badSector (when given) for each sector that is not read whole, with the bytes of
  // it that came (0: none), of which the whole entries are read.
  void ReadDirectory(uint32_t firstCluster,
                     const std::function<void(const uint8_t* e, std::string_view longName)>& entry,
                     const std::function<void(uint32_t sector, uint32_t got)>& badSector) const;
  // Claims directory dir's chain and reads its entries, each with an owner that Entry makes.
  void Walk(const Pending& dir);
  // Whether the walk gives e's entry an owner, and the entry as DirEntry.
  bool GetsOwner(const uint8_t* e) const;
  DirEntry EntryOf(const uint8_t* e, std::string_view longName) const;
  // Makes the owner of an entry of the directory being walked and claims its clusters (a
  // subdirectory waits in pending_, a deleted file's guess in deleted_).
  void Entry(const DirEntry& entry);
  // Marks the clusters of the deleted files' guesses that are whole, the first in the walk
  // keeping a cluster that two guesses share.
  void MarkDeleted();
  // A deleted file's guess: its first cluster and the count; false when it is no guess.
  bool GuessOf(const DirEntry& entry, uint32_t& first, uint32_t& count) const;

  // Each cluster's entry of fat_: its FAT value in the low 28 bits, above them the code of its
  // role (kCode...) and, while a chain is claimed, whether it is in that chain.
  static constexpr uint32_t kValueMask = 0x0FFFFFFF;
  static constexpr uint32_t kCodeShift = 28;
  static constexpr uint32_t kCodeBits = 7;
  static constexpr uint32_t kMine = 0x80000000;
  // The sectors read at once, at most, and as many of the smallest sectors.
  static constexpr uint32_t kReadBytes = 64 * 1024;
  // A directory is read in pieces of this size (a sector at least): directories are
  // short, and the piece stays beside the tree the walk keeps.
  static constexpr uint32_t kDirectoryBytes = 16 * 1024;
  static constexpr uint32_t kMostPerRead = kReadBytes / 128;
  static constexpr uint32_t kCodeNone = 0, kCodeDir = 1, kCodeFile = 2, kCodeCross = 3,
                            kCodeDeleted = 4;

  SectorSource* source_ = nullptr;
  Charset* charset_ = nullptr;
  const FaultReport* report_ = nullptr;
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
  std::vector<Walked> walked_;
  std::vector<uint32_t> walkedByOwner_;  // walked_'s indexes in the order of their owners
  std::vector<Pending> pending_;
  std::vector<DeletedGuess> deleted_;
  std::vector<uint8_t> buffer_;
};

}  // namespace zonpel
