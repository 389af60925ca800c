// A FAT volume: layout, first FAT, a walk of the tree, the guesses of where deleted files
// lie, the owner of each cluster, and directories read again when they are asked for.
#include "volume/fat_volume.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/hex.h"
#include "images/boot_sector.h"
#include "images/image_fields.h"
#include "text/utf8.h"

namespace zonpel {

namespace {

constexpr size_t kEntrySize = 32;
constexpr size_t kMaxLongParts = 20;  // 20 parts of 13 units hold the 255 of a long name
constexpr size_t kUnitsPerPart = 13;
// Where the 13 UTF-16 units of a long-name entry lie.
constexpr uint8_t kUnitOffsets[kUnitsPerPart] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

uint8_t ShortNameChecksum(const uint8_t* name) {
  uint8_t sum = 0;
  for (int i = 0; i < 11; ++i) sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + name[i]);
  return sum;
}

// The long name held in units (count of them at most), UTF-16 up to its first 0.
std::string LongNameText(const uint16_t* units, size_t count) {
  std::string out;
  for (size_t i = 0; i < count && units[i] != 0; ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c == 0xFFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace

VolumeShape FatShape(const FatLayout& layout) {
  VolumeShape shape;
  shape.BytesPerSector = layout.BytesPerSector;
  shape.SectorsPerCluster = layout.SectorsPerCluster;
  shape.OwnSectors = layout.FsSectors;
  shape.Sectors = layout.Sectors;
  shape.Clusters = layout.Clusters;
  shape.FixedRoot = layout.Bits != 32;  // FAT12 and FAT16
  shape.RootStart = layout.RootStart;
  return shape;
}

uint64_t FatVolume::StretchEnd(uint32_t sector, const SectorInfo& at) const {
  const FatLayout& l = layout_;
  if (at.Cluster != 0) return ClusterSector(at.Cluster) + l.SectorsPerCluster - 1;
  if (at.What == Role::Fat) return l.FatStart + uint64_t{at.FatNumber} * l.SectorsPerFat - 1;
  if (at.What == Role::Root) return l.DataStart - 1;
  if (at.What == Role::Tail) return l.Sectors - 1;
  return sector;  // a sector of the reserved area
}

const char* RoleWord(Role role) {
  switch (role) {
    case Role::Boot:
      return "boot";
    case Role::FsInfo:
      return "fsinfo";
    case Role::Backup:
      return "backup";
    case Role::Reserved:
      return "reserved";
    case Role::Fat:
      return "fat";
    case Role::Root:
      return "root";
    case Role::Dir:
      return "dir";
    case Role::File:
      return "file";
    case Role::Free:
      return "free";
    case Role::Bad:
      return "bad";
    case Role::Lost:
      return "lost";
    case Role::Cross:
      return "cross";
    case Role::Deleted:
      return "deleted";
    case Role::Tail:
      return "tail";
    case Role::None:
      return "-";
  }
  return "-";
}

bool ReadFatLayout(const uint8_t* sector0, size_t size, FatLayout& layout) {
  BootSector boot;
  if (!ParseBootSector(sector0, size, boot)) return false;
  FatLayout l;
  l.BytesPerSector = boot.BytesPerSector;
  l.SectorsPerCluster = boot.SectorsPerCluster;
  l.ReservedSectors = boot.ReservedSectors;
  l.Fats = boot.NumberOfFats;
  l.SectorsPerFat = boot.SectorsPerFat;
  l.RootSectors = (uint32_t{boot.RootEntries} * 32 + l.BytesPerSector - 1) / l.BytesPerSector;
  l.FsSectors = boot.TotalSectors;
  l.Sectors = boot.TotalSectors;
  l.Clusters = DataClusters(boot);
  l.FatStart = l.ReservedSectors;
  l.RootStart = l.FatStart + uint64_t{l.Fats} * l.SectorsPerFat;
  l.DataStart = l.RootStart + l.RootSectors;
  // A FAT32 volume has no 16-bit FAT size; the others are told apart by their clusters.
  if (le16(sector0 + 0x16) == 0) {
    l.Bits = 32;
    if (size >= 0x34) {
      l.RootCluster = le32(sector0 + 0x2C) & 0x0FFFFFFF;
      uint32_t fsInfo = le16(sector0 + 0x30), backup = le16(sector0 + 0x32);
      if (fsInfo != 0 && fsInfo < l.ReservedSectors) l.FsInfoSector = fsInfo;
      if (backup != 0 && backup < l.ReservedSectors && backup != fsInfo) l.BackupSector = backup;
    }
  } else {
    l.Bits = l.Clusters < 4085 ? 12 : 16;
  }
  layout = l;
  return true;
}

uint32_t FatVolume::AddOwner(std::string_view name, bool longName) {
  // Names of 255 units take at most 765 bytes: a volume's entries keep names_ far below 2 GiB.
  const uint32_t at = static_cast<uint32_t>(names_.size()) | (longName ? kLongName : 0);
  owners_.push_back({at});
  names_.insert(names_.end(), name.begin(), name.end());
  return static_cast<uint32_t>(owners_.size() - 1);
}

std::string FatVolume::NameOf(uint32_t owner) const {
  if (owner >= owners_.size()) return "";
  // A name runs up to the next owner's.
  const std::string stored = StoredName(owner);
  if ((owners_[owner].NameAt & kLongName) != 0 || owner == kRoot) return stored;
  // A short name is kept as the disk's bytes.
  std::string name;
  charset_->FromShiftJis(reinterpret_cast<const uint8_t*>(stored.data()), stored.size(), name);
  return name;
}

std::string FatVolume::StoredName(uint32_t owner) const {
  const uint32_t at = owners_[owner].NameAt & ~kLongName;
  const size_t end =
      owner + 1 < owners_.size() ? owners_[owner + 1].NameAt & ~kLongName : names_.size();
  return std::string(names_.begin() + at, names_.begin() + static_cast<std::ptrdiff_t>(end));
}

uint32_t FatVolume::ParentOf(uint32_t owner) const {
  if (owner == kRoot || owner >= owners_.size()) return kNoOwner;
  // The last walked directory whose owners start at or before owner made it.
  auto after = std::upper_bound(walked_.begin(), walked_.end(), owner,
                                [](uint32_t o, const Walked& w) { return o < w.Child; });
  return after == walked_.begin() ? kNoOwner : after[-1].Owner;
}

std::string FatVolume::PathOf(uint32_t owner, PathStyle style) const {
  if (owner >= owners_.size()) return "-";
  if (owner == kRoot) return "/";
  std::vector<uint32_t> up;
  for (uint32_t o = owner; o != kRoot && o < owners_.size(); o = ParentOf(o)) {
    up.push_back(o);
  }
  std::string path;
  for (size_t i = up.size(); i-- > 0;) {
    path += '/';
    const bool longName = (owners_[up[i]].NameAt & kLongName) != 0;
    if (style == PathStyle::ShiftJisBytes && !longName) {
      AppendShortNameBytes(StoredName(up[i]), path);
    } else if (style == PathStyle::ShiftJisBytes) {
      // Each character that Shift_JIS lacks is '?' first, so that all the rest converts.
      std::string shown;
      AppendEscaped(StoredName(up[i]), shown, false, true);
      charset_->ToShiftJis(shown, path);
    } else {
      AppendEscaped(NameOf(up[i]), path, false, style == PathStyle::ShiftJisOnly && longName);
    }
  }
  return path;
}

void FatVolume::Report(VolumeFault fault) {
  using C = VolumeFaultCode;
  fault.Unread = fault.Code == C::FatUnread || fault.Code == C::FatSectorShort ||
                 fault.Code == C::DirUnread || fault.Code == C::DirSectorShort;
  if (*report_) (*report_)(fault);
}

bool FatVolume::IsEnd(uint32_t value) const {
  switch (layout_.Bits) {
    case 12:
      return value >= 0xFF8;
    case 16:
      return value >= 0xFFF8;
    default:
      return value >= 0x0FFFFFF8;
  }
}

bool FatVolume::IsBad(uint32_t value) const {
  switch (layout_.Bits) {
    case 12:
      return value == 0xFF7;
    case 16:
      return value == 0xFFF7;
    default:
      return value == 0x0FFFFFF7;
  }
}

bool FatVolume::Build(SectorSource& source, Charset& charset, const FaultReport& report) {
  *this = FatVolume();
  source_ = &source;
  charset_ = &charset;
  report_ = &report;
  buffer_.assign(kReadBytes, 0);
  SectorsRead boot = source.Read(0, 1, buffer_.data(), buffer_.size());
  if (boot.Status != SectorStatus::Ok) return false;
  if (!ReadFatLayout(buffer_.data(), boot.Delivered, layout_)) return false;
  FatLayout& l = layout_;
  AddOwner("", false);  // kRoot

  // The drive may end before the volume does: its last sector is found by halving.
  if (source.Read(l.FsSectors - 1, 1, buffer_.data(), buffer_.size()).Status ==
      SectorStatus::PastEnd) {
    uint32_t there = 0, past = l.FsSectors - 1;
    while (past - there > 1) {
      uint32_t mid = there + (past - there) / 2;
      bool gone =
          source.Read(mid, 1, buffer_.data(), buffer_.size()).Status == SectorStatus::PastEnd;
      (gone ? past : there) = mid;
    }
    l.Sectors = past;
    VolumeFault f{kRoot, VolumeFaultCode::PastDriveEnd};
    f.Count = l.FsSectors;
    f.Sector = past;
    Report(f);
  }
  uint64_t fitting = l.DataStart >= l.Sectors ? 0 : (l.Sectors - l.DataStart) / l.SectorsPerCluster;
  uint64_t highest = l.Bits == 12 ? 0xFF6 : l.Bits == 16 ? 0xFFF6 : 0x0FFFFFF6;
  mapped_ = static_cast<uint32_t>(std::min<uint64_t>({l.Clusters, fitting, highest - 1}));
  fat_.assign(uint64_t{mapped_} + 2, 0);

  ReadFat();
  if (l.Bits == 32) {
    pending_.push_back({kRoot, l.RootCluster});
    if (l.BackupSector != 0 && l.BackupSector + 1 < l.ReservedSectors) {
      SectorsRead r = source.Read(l.BackupSector + 1, 1, buffer_.data(), buffer_.size());
      backupFsInfo_ = r.Status == SectorStatus::Ok && r.Delivered >= 4 &&
                      std::memcmp(buffer_.data(), "RRaA", 4) == 0 &&
                      l.BackupSector + 1 != l.FsInfoSector;
    }
  } else {
    pending_.push_back({kRoot, 0});
  }
  buffer_ = {};  // the walk reads in pieces of its own
  while (!pending_.empty()) {
    Pending dir = pending_.back();
    pending_.pop_back();
    Walk(dir);
  }
  MarkDeleted();
  // The clusters of the guesses are free again in the values, as the FAT has them.
  for (uint32_t& entry : fat_) {
    if ((entry >> kCodeShift & kCodeBits) == kCodeDeleted) entry = kCodeDeleted << kCodeShift;
  }
  std::sort(heads_.begin(), heads_.end());
  blocks_ = {};
  std::sort(crossed_.begin(), crossed_.end());
  walkedByOwner_.resize(walked_.size());
  for (size_t i = 0; i < walked_.size(); ++i) walkedByOwner_[i] = static_cast<uint32_t>(i);
  std::sort(walkedByOwner_.begin(), walkedByOwner_.end(),
            [&](uint32_t a, uint32_t b) { return walked_[a].Owner < walked_[b].Owner; });
  pending_ = {};
  deleted_ = {};
  buffer_ = {};
  return true;
}

void FatVolume::ReadPiece(uint64_t at, uint32_t n, uint8_t* piece, uint32_t* got) const {
  const uint32_t size = layout_.BytesPerSector;
  const size_t bytes = size_t{n} * size;
  auto read = [&](uint64_t first, uint32_t count, uint8_t* into, size_t room) {
    return first + count > uint64_t{0xFFFFFFFF} + 1
               ? SectorsRead{SectorStatus::PastEnd, 0, 0}
               : source_->Read(static_cast<uint32_t>(first), count, into, room);
  };
  SectorsRead r = read(at, n, piece, bytes);
  if (r.Status == SectorStatus::Ok && r.Delivered == bytes) {
    std::fill(got, got + n, size);
    return;
  }
  // A read that failed or came short somewhere: each sector again on its own, so that no
  // sector's place holds another's bytes, or an earlier read's.
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t* p = piece + size_t{i} * size;
    SectorsRead one = read(at + i, 1, p, size);
    const size_t came = one.Status == SectorStatus::Ok ? std::min<size_t>(one.Delivered, size) : 0;
    std::memset(p + came, 0, size - came);
    got[i] = static_cast<uint32_t>(came);
  }
}

void FatVolume::TakeFatCopy(uint32_t index, uint8_t* into, uint32_t& got) {
  const FatLayout& l = layout_;
  // A recovery tool reads what can be read: the same sector of the next FAT, whole.
  std::vector<uint8_t> sector;
  for (uint32_t copy = 1; copy < l.Fats; ++copy) {
    uint32_t came = 0;
    sector.assign(l.BytesPerSector, 0);
    ReadPiece(l.FatStart + uint64_t{copy} * l.SectorsPerFat + index, 1, sector.data(), &came);
    if (came != l.BytesPerSector) continue;
    std::memcpy(into, sector.data(), l.BytesPerSector);
    got = came;
    VolumeFault f{kRoot, VolumeFaultCode::FatFromCopy};
    f.Sector = static_cast<uint32_t>(l.FatStart + index);
    f.Count = copy + 1;
    Report(f);
    return;
  }
}

void FatVolume::ReadFat() {
  const FatLayout& l = layout_;
  const uint64_t entries = uint64_t{l.SectorsPerFat} * l.BytesPerSector * 8 / l.Bits;
  const uint64_t wanted = uint64_t{mapped_} + 2;
  if (entries < wanted) {
    VolumeFault f{kRoot, VolumeFaultCode::FatShort};
    f.Count = static_cast<uint32_t>(entries);
    f.Wanted = static_cast<uint32_t>(wanted);
    Report(f);
  }
  const uint64_t count = std::min(entries, wanted);
  const uint64_t bytes = (count * l.Bits + 7) / 8;
  const uint32_t sectors = static_cast<uint32_t>((bytes + l.BytesPerSector - 1) / l.BytesPerSector);
  // The whole FAT12 is a few kilobytes; its entries straddle sectors, so it is read whole.
  // FAT16 and FAT32 entries never do and are taken a piece at a time.
  std::vector<uint8_t> whole;
  if (l.Bits == 12) whole.assign(uint64_t{sectors} * l.BytesPerSector, 0);
  const uint32_t perRead = kReadBytes / l.BytesPerSector;
  uint32_t failedFrom = 0, failedCount = 0;
  auto sayFailed = [&] {
    if (failedCount != 0) {
      VolumeFault f{kRoot, VolumeFaultCode::FatUnread};
      f.Sector = failedFrom;
      f.Last = failedFrom + failedCount - 1;
      Report(f);
    }
    failedCount = 0;
  };
  uint32_t got[kMostPerRead];
  for (uint32_t done = 0; done < sectors;) {
    const uint32_t n = std::min(perRead, sectors - done);
    const uint64_t at = l.FatStart + done;
    uint8_t* piece = buffer_.data();
    ReadPiece(at, n, piece, got);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t sector = static_cast<uint32_t>(at + i);
      if (got[i] == 0) TakeFatCopy(done + i, piece + size_t{i} * l.BytesPerSector, got[i]);
      if (got[i] == 0) {
        if (failedCount != 0 && sector != failedFrom + failedCount) sayFailed();
        if (failedCount == 0) failedFrom = sector;
        ++failedCount;
        continue;
      }
      sayFailed();
      if (got[i] < l.BytesPerSector) {
        VolumeFault f{kRoot, VolumeFaultCode::FatSectorShort};
        f.Sector = sector;
        f.Got = got[i];
        f.Size = l.BytesPerSector;
        Report(f);
      }
    }
    if (l.Bits == 12) {
      std::memcpy(whole.data() + size_t{done} * l.BytesPerSector, piece,
                  size_t{n} * l.BytesPerSector);
    } else {
      const uint32_t size = l.Bits / 8;
      uint64_t firstEntry = uint64_t{done} * l.BytesPerSector / size;
      uint64_t last = std::min<uint64_t>(count, firstEntry + uint64_t{n} * l.BytesPerSector / size);
      for (uint64_t e = firstEntry; e < last; ++e) {
        const uint8_t* p = piece + (e - firstEntry) * size;
        fat_[e] = size == 2 ? le16(p) : le32(p) & kValueMask;
      }
    }
    done += n;
  }
  sayFailed();
  if (l.Bits == 12) {
    for (uint64_t e = 0; e < count; ++e) {
      const uint8_t* p = whole.data() + e * 3 / 2;
      uint16_t pair = le16(p);
      fat_[e] = (e & 1) ? pair >> 4 : pair & 0xFFF;
    }
  }
}

void FatVolume::AddHead(uint32_t cluster, uint32_t owner) {
  heads_.push_back({cluster, owner});
  blocks_.push_back(1);
  // Two blocks of one size become one: each head is merged a logarithmic number of times.
  while (blocks_.size() >= 2 && blocks_[blocks_.size() - 2] == blocks_.back()) {
    const auto size = static_cast<std::ptrdiff_t>(blocks_.back());
    std::inplace_merge(heads_.end() - 2 * size, heads_.end() - size, heads_.end());
    blocks_.pop_back();
    blocks_.back() *= 2;
  }
}

uint32_t FatVolume::OwnerDuringWalk(uint32_t cluster) const {
  uint32_t owner = kNoOwner, at = 0;
  auto from = heads_.begin();
  for (uint32_t size : blocks_) {
    const auto to = from + size;
    const auto after = std::upper_bound(from, to, Head{cluster, 0});
    if (after != from && (owner == kNoOwner || at < after[-1].Cluster)) {
      owner = after[-1].Owner;
      at = after[-1].Cluster;
    }
    from = to;
  }
  return owner;
}

uint32_t FatVolume::OwnerAt(uint32_t cluster, size_t& hint) const {
  const size_t n = heads_.size();
  // Clusters are mostly asked for in order: the last head found, or the one after it.
  for (size_t i = hint; i < n && i <= hint + 1; ++i) {
    if (heads_[i].Cluster <= cluster && (i + 1 == n || heads_[i + 1].Cluster > cluster)) {
      hint = i;
      return heads_[i].Owner;
    }
  }
  auto after = std::upper_bound(heads_.begin(), heads_.end(), Head{cluster, 0});
  if (after == heads_.begin()) return kNoOwner;
  hint = static_cast<size_t>(after - heads_.begin()) - 1;
  return heads_[hint].Owner;
}

uint64_t FatVolume::ChainLength(uint32_t first, uint64_t limit) const {
  // The chain x0, x1, ... runs while each cluster lies in the data area, is neither free nor
  // bad, and the one before it is no end mark. Where it comes back to one of its own
  // clusters it is cut before it; that place is found as Brent finds a cycle, in time of the
  // chain's length and no memory.
  auto step = [&](uint32_t c, uint32_t& next) {
    const uint32_t value = Value(c);
    if (IsEnd(value) || !InData(value) || Value(value) == 0 || IsBad(Value(value))) return false;
    next = value;
    return true;
  };
  if (limit == 0 || !InData(first) || Value(first) == 0 || IsBad(Value(first))) return 0;
  uint64_t power = 1, cycle = 1, length = 1;  // length: the clusters the hare has been on
  uint32_t tortoise = first, hare;
  if (!step(first, hare)) return 1;
  ++length;
  while (tortoise != hare) {
    if (length >= limit) return limit;
    if (power == cycle) {
      tortoise = hare;
      power *= 2;
      cycle = 0;
    }
    if (!step(hare, hare)) return std::min(length, limit);
    ++length;
    ++cycle;
  }
  // A loop of cycle clusters: the first cluster met twice is where two walkers a cycle
  // apart meet.
  uint32_t a = first, b = first;
  for (uint64_t i = 0; i < cycle; ++i) step(b, b);
  uint64_t lead = 0;
  while (a != b) {
    step(a, a);
    step(b, b);
    ++lead;
  }
  return std::min(lead + cycle, limit);
}

uint64_t FatVolume::ForEachChainRun(
    uint32_t first, uint64_t limit,
    const std::function<void(uint32_t first, uint32_t count)>& visit) const {
  const uint64_t length = ChainLength(first, limit);
  uint32_t from = first, count = 0, c = first;
  for (uint64_t i = 0; i < length; ++i) {
    if (count != 0 && c != from + count) {
      visit(from, count);
      from = c;
      count = 0;
    }
    ++count;
    if (i + 1 < length) c = Value(c);
  }
  if (count != 0) visit(from, count);
  return length;
}

uint32_t FatVolume::Claim(uint32_t owner, uint32_t first, Role role, uint64_t limit,
                          uint64_t wanted) {
  const uint32_t code = role == Role::Dir ? kCodeDir : kCodeFile;
  uint32_t c = first, n = 0, previous = 0;
  bool crossSaid = false, ended = false;
  while (n < limit) {
    if (!InData(c)) {
      VolumeFault f{owner, n == 0 ? VolumeFaultCode::FirstOutside : VolumeFaultCode::LeavesData};
      f.Cluster = n == 0 ? c : previous;
      f.Next = c;
      Report(f);
      break;
    }
    uint32_t value = Value(c);
    if (value == 0) {
      VolumeFault f{owner, VolumeFaultCode::IntoFree};
      f.Cluster = c;
      Report(f);
      break;
    }
    if (IsBad(value)) {
      VolumeFault f{owner, VolumeFaultCode::IntoBad};
      f.Cluster = c;
      Report(f);
      break;
    }
    if ((fat_[c] & kMine) != 0) {
      VolumeFault f{owner, VolumeFaultCode::LoopsBack};
      f.Cluster = c;
      Report(f);
      break;
    }
    if (Code(c) != kCodeNone) {
      bool already = Code(c) == kCodeCross;
      if (!crossSaid) {
        VolumeFault f{owner, VolumeFaultCode::CrossLinked};
        f.Cluster = c;
        f.Other = OwnerDuringWalk(c);
        Report(f);
        crossSaid = true;
      }
      crossed_.push_back({c, owner});
      SetCode(c, kCodeCross);
      ++n;
      // The rest of the chain is the other owner's too; once it is marked, it is not walked
      // again, so that chains meeting in one long tail cost its length only once.
      if (already) break;
    } else {
      // A cluster right after one of this chain's continues its stretch.
      if (c == 2 || (fat_[c - 1] & kMine) == 0) AddHead(c, owner);
      fat_[c] |= code << kCodeShift | kMine;
      ++n;
    }
    if (IsEnd(value)) {
      ended = true;
      break;
    }
    previous = c;
    c = value;
  }
  // The chain's clusters are marked as its own no longer: the same n steps again.
  for (uint32_t i = 0, k = first; i < n; ++i, k = Value(k)) fat_[k] &= ~kMine;
  if (ended && n < wanted && wanted != UINT64_MAX) {
    VolumeFault f{owner, VolumeFaultCode::ChainShort};
    f.Count = n;
    f.Wanted = static_cast<uint32_t>(std::min<uint64_t>(wanted, 0xFFFFFFFF));
    Report(f);
  }
  return n;
}

void FatVolume::ReadDirectory(
    uint32_t firstCluster,
    const std::function<void(const uint8_t* e, std::string_view longName)>& entry,
    const std::function<void(uint32_t sector, uint32_t got)>& badSector) const {
  const FatLayout& l = layout_;
  // Each reading has a piece of its own: a caller may read another directory from within
  // entry.
  std::unique_ptr<uint8_t[]> piece(new uint8_t[kDirectoryBytes]);
  // The long name being gathered, part by part from the last.
  uint16_t units[kMaxLongParts * kUnitsPerPart];
  size_t parts = 0;
  uint32_t expect = 0;  // the number of the next part, 0 when none is being gathered
  uint8_t sum = 0;
  bool whole = false;

  // The entries in the first size bytes of a sector; false at the end of the directory.
  auto readEntries = [&](const uint8_t* sector, size_t size) -> bool {
    for (size_t off = 0; off + kEntrySize <= size; off += kEntrySize) {
      const uint8_t* e = sector + off;
      if (e[0] == 0) return false;  // the end of the directory
      if ((e[11] & 0x3F) == 0x0F && e[0] != 0xE5) {
        uint32_t number = e[0] & 0x1F;
        if ((e[0] & 0x40) != 0 && number >= 1 && number <= kMaxLongParts) {
          parts = number;
          sum = e[13];
          std::fill(units, units + parts * kUnitsPerPart, uint16_t{0});
        } else if (expect == 0 || number == 0 || number + 1 != expect || e[13] != sum) {
          // Not the part that should come next (a part numbered 0 never does).
          expect = 0;
          whole = false;
          continue;
        }
        for (size_t k = 0; k < kUnitsPerPart; ++k) {
          units[(number - 1) * kUnitsPerPart + k] = le16(e + kUnitOffsets[k]);
        }
        expect = number;
        whole = number == 1;
        continue;
      }
      std::string longName;
      if ((e[11] & 0x3F) != 0x0F && whole && expect == 1 && ShortNameChecksum(e) == sum) {
        longName = LongNameText(units, parts * kUnitsPerPart);
      }
      expect = 0;
      whole = false;
      if ((e[11] & 0x3F) == 0x0F) continue;  // a deleted part of a long name
      if (e[0] == '.' && (std::memcmp(e + 1, "          ", 10) == 0 ||
                          (e[1] == '.' && std::memcmp(e + 2, "         ", 9) == 0))) {
        continue;  // . and ..
      }
      entry(e, longName);
    }
    return true;
  };

  auto readSectors = [&](uint64_t first, uint64_t count) -> bool {
    const uint32_t perRead = kDirectoryBytes / l.BytesPerSector;
    uint32_t got[kMostPerRead];
    for (uint64_t done = 0; done < count;) {
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(perRead, count - done));
      const uint64_t at = first + done;
      if (at + n > l.Sectors) return false;
      ReadPiece(at, n, piece.get(), got);
      for (uint32_t i = 0; i < n; ++i) {
        if (got[i] < l.BytesPerSector) {
          if (badSector) badSector(static_cast<uint32_t>(at + i), got[i]);
        }
        if (!readEntries(piece.get() + size_t{i} * l.BytesPerSector, got[i])) return false;
        if (got[i] < l.BytesPerSector) {
          expect = 0;  // no long name runs over a sector that is not whole
          whole = false;
        }
      }
      done += n;
    }
    return true;
  };
  if (firstCluster == 0 && l.Bits != 32) {
    readSectors(l.RootStart, l.RootSectors);
    return;
  }
  bool more = true;
  ForEachChainRun(firstCluster, mapped_, [&](uint32_t from, uint32_t count) {
    if (more) more = readSectors(ClusterSector(from), uint64_t{count} * l.SectorsPerCluster);
  });
}

DirEntry FatVolume::EntryOf(const uint8_t* e, std::string_view longName) const {
  DirEntry d;
  const uint8_t attr = e[11];
  const bool deleted = e[0] == 0xE5;
  d.What = deleted              ? DirEntry::Kind::Deleted
           : (attr & 0x10) != 0 ? DirEntry::Kind::Dir
           : (attr & 0x08) != 0 ? DirEntry::Kind::Label
                                : DirEntry::Kind::File;
  uint8_t base[8], ext[3];
  std::memcpy(base, e, 8);
  std::memcpy(ext, e + 8, 3);
  if (deleted) base[0] = '?';
  if (base[0] == 0x05) base[0] = 0xE5;  // a first byte of 0xE5 is stored as 0x05
  size_t baseSize = 8, extSize = 3;
  while (baseSize > 0 && base[baseSize - 1] == ' ') --baseSize;
  while (extSize > 0 && ext[extSize - 1] == ' ') --extSize;
  charset_->FromShiftJis(base, baseSize, d.ShortName);
  d.ShortBytes.assign(reinterpret_cast<const char*>(base), baseSize);
  if (extSize > 0) {
    if (d.What != DirEntry::Kind::Label) {
      d.ShortName += '.';
      d.ShortBytes += '.';
    }
    charset_->FromShiftJis(ext, extSize, d.ShortName);
    d.ShortBytes.append(reinterpret_cast<const char*>(ext), extSize);
  }
  d.LongName = !longName.empty() && !deleted;
  d.Name = d.LongName ? std::string(longName) : d.ShortName;
  d.Attributes = attr;
  d.Size = le32(e + 28);
  d.Time = le16(e + 22);
  d.Date = le16(e + 24);
  d.FirstCluster = le16(e + 26) | (layout_.Bits == 32 ? uint32_t{le16(e + 20)} << 16 : 0);
  return d;
}

bool FatVolume::GuessOf(const DirEntry& entry, uint32_t& first, uint32_t& count) const {
  if (entry.What != DirEntry::Kind::Deleted || (entry.Attributes & 0x10) != 0) return false;
  const uint64_t clusterBytes = uint64_t{layout_.BytesPerSector} * layout_.SectorsPerCluster;
  const uint64_t clusters = (uint64_t{entry.Size} + clusterBytes - 1) / clusterBytes;
  const uint64_t end = uint64_t{mapped_} + 2;
  // A guess is kept only while it may hold: its clusters lie in the data area and its first
  // and last are free in the FAT.
  if (entry.FirstCluster < 2 || entry.Size == 0 || entry.FirstCluster >= end ||
      clusters > end - entry.FirstCluster || Value(entry.FirstCluster) != 0 ||
      Value(static_cast<uint32_t>(entry.FirstCluster + clusters - 1)) != 0) {
    return false;
  }
  first = entry.FirstCluster;
  count = static_cast<uint32_t>(clusters);
  return true;
}

bool FatVolume::GetsOwner(const uint8_t* e) const {
  const uint8_t attr = e[11];
  if (e[0] != 0xE5) return (attr & 0x10) != 0 || (attr & 0x08) == 0;  // not the label
  uint32_t first, count;
  return GuessOf(EntryOf(e, {}), first, count);
}

void FatVolume::Walk(const Pending& dir) {
  const FatLayout& l = layout_;
  // The subdirectories found here are walked in the order of their entries: they are
  // taken from the end of pending_, so they are turned round when this one is done.
  const size_t pendingBefore = pending_.size();
  struct InOrder {
    std::vector<Pending>& Stack;
    size_t From;
    ~InOrder() { std::reverse(Stack.begin() + static_cast<std::ptrdiff_t>(From), Stack.end()); }
  } inOrder{pending_, pendingBefore};
  if (dir.FirstCluster != 0 || l.Bits == 32) {
    if (InData(dir.FirstCluster) && Code(dir.FirstCluster) != kCodeNone) {
      // The same directory reached a second time (a loop of the tree, or two entries of one
      // chain): its clusters are cross-linked, and it is walked only once.
      Claim(dir.Owner, dir.FirstCluster, Role::Dir, mapped_, UINT64_MAX);
      VolumeFault f{dir.Owner, VolumeFaultCode::WalkedOnce};
      f.Other = OwnerDuringWalk(dir.FirstCluster);
      Report(f);
      return;
    }
    Claim(dir.Owner, dir.FirstCluster, Role::Dir, mapped_, UINT64_MAX);
  }
  walked_.push_back({dir.Owner, dir.FirstCluster, static_cast<uint32_t>(owners_.size())});
  ReadDirectory(
      dir.FirstCluster,
      [&](const uint8_t* e, std::string_view longName) {
        if (GetsOwner(e)) Entry(EntryOf(e, longName));
      },
      [&](uint32_t sector, uint32_t got) {
        VolumeFault f{dir.Owner,
                      got == 0 ? VolumeFaultCode::DirUnread : VolumeFaultCode::DirSectorShort};
        f.Sector = sector;
        f.Got = got;
        f.Size = l.BytesPerSector;
        Report(f);
      });
}

void FatVolume::Entry(const DirEntry& entry) {
  const uint32_t owner = AddOwner(entry.LongName ? entry.Name : entry.ShortBytes, entry.LongName);
  if (entry.What == DirEntry::Kind::Deleted) {
    // Only a guess that may hold is kept (GuessOf sets nothing for one that cannot).
    uint32_t first = 0, count = 0;
    if (GuessOf(entry, first, count)) deleted_.push_back({owner, first, count, false});
    return;
  }
  if (entry.What == DirEntry::Kind::Dir) {
    if (entry.FirstCluster == 0) {
      Report(VolumeFault{owner, VolumeFaultCode::NoFirstCluster});
      return;
    }
    pending_.push_back({owner, entry.FirstCluster});
    return;
  }
  if (entry.Size == 0) return;  // no clusters
  const uint64_t clusterBytes = uint64_t{layout_.BytesPerSector} * layout_.SectorsPerCluster;
  const uint64_t clusters = (uint64_t{entry.Size} + clusterBytes - 1) / clusterBytes;
  Claim(owner, entry.FirstCluster, Role::File, clusters, clusters);
}

void FatVolume::MarkDeleted() {
  if (deleted_.empty()) return;
  const uint32_t end = mapped_ + 2;
  // Whether all of a guess's clusters are free, for each guess at once: the guesses are taken
  // by their first clusters from the last one down, with the first cluster from there on that
  // is owned or allocated.
  std::vector<uint32_t> order(deleted_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return deleted_[a].FirstCluster > deleted_[b].FirstCluster;
  });
  uint32_t c = end, used = end;
  for (uint32_t i : order) {
    // Entry keeps only the guesses that lie in the data area.
    DeletedGuess& g = deleted_[i];
    while (c > g.FirstCluster) {
      --c;
      if (fat_[c] != 0) used = c;
    }
    g.Good = used >= g.FirstCluster + g.Count;
  }
  order = {};
  // The first guess in the walk keeps a cluster that two share. A cluster a guess has taken
  // holds, for its value, the cluster to look on from (the paths halved as they are
  // followed), so that each guess goes over only the clusters not taken yet.
  auto taken = [&](uint32_t k) { return k < end && Code(k) == kCodeDeleted; };
  auto find = [&](uint32_t k) {
    while (taken(k)) {
      const uint32_t up = Value(k);
      if (taken(up)) fat_[k] = kCodeDeleted << kCodeShift | Value(up);
      k = Value(k);
    }
    return k;
  };
  for (const DeletedGuess& g : deleted_) {
    if (!g.Good) continue;
    const uint32_t last = g.FirstCluster + g.Count;
    uint32_t previous = 0;
    for (uint32_t k = find(g.FirstCluster); k < last; k = find(k + 1)) {
      if (previous == 0 || previous + 1 != k) AddHead(k, g.Owner);
      fat_[k] = kCodeDeleted << kCodeShift | (k + 1);
      previous = k;
    }
  }
}

bool FatVolume::OwnsCluster(uint32_t owner, uint32_t cluster) const {
  size_t hint = 0;
  if (cluster < fat_.size() && Code(cluster) != kCodeNone && OwnerAt(cluster, hint) == owner) {
    return true;
  }
  return std::binary_search(crossed_.begin(), crossed_.end(), std::make_pair(cluster, owner));
}

SectorInfo FatVolume::At(uint32_t sector) const {
  size_t hint = 0;
  return At(sector, hint);
}

SectorInfo FatVolume::At(uint32_t sector, size_t& hint) const {
  const FatLayout& l = layout_;
  SectorInfo info;
  if (sector >= l.Sectors) return info;
  if (sector == 0) {
    info.What = Role::Boot;
  } else if (sector < l.ReservedSectors) {
    info.What = Role::Reserved;
    if (l.Bits == 32 && sector == l.FsInfoSector) {
      info.What = Role::FsInfo;
    } else if (l.Bits == 32 && l.BackupSector != 0 &&
               (sector == l.BackupSector || (backupFsInfo_ && sector == l.BackupSector + 1))) {
      info.What = Role::Backup;
    }
  } else if (sector < l.RootStart) {
    info.What = Role::Fat;
    info.FatNumber = static_cast<uint32_t>((sector - l.FatStart) / l.SectorsPerFat) + 1;
  } else if (sector < l.DataStart) {
    info.What = Role::Root;
    info.Owner = kRoot;
  } else {
    const uint64_t index = (sector - l.DataStart) / l.SectorsPerCluster;
    if (index >= mapped_) {
      info.What = Role::Tail;
      return info;
    }
    info.Cluster = static_cast<uint32_t>(index + 2);
    switch (Code(info.Cluster)) {
      case kCodeDir:
        info.What = Role::Dir;
        break;
      case kCodeFile:
        info.What = Role::File;
        break;
      case kCodeCross:
        info.What = Role::Cross;
        break;
      case kCodeDeleted:
        info.What = Role::Deleted;
        break;
      default: {
        const uint32_t value = Value(info.Cluster);
        info.What = value == 0 ? Role::Free : IsBad(value) ? Role::Bad : Role::Lost;
        return info;
      }
    }
    info.Owner = OwnerAt(info.Cluster, hint);
  }
  return info;
}

const FatVolume::Walked* FatVolume::WalkedDir(uint32_t dir) const {
  auto at = std::lower_bound(walkedByOwner_.begin(), walkedByOwner_.end(), dir,
                             [&](uint32_t i, uint32_t o) { return walked_[i].Owner < o; });
  return at != walkedByOwner_.end() && walked_[*at].Owner == dir ? &walked_[*at] : nullptr;
}

uint32_t FatVolume::FirstClusterOf(uint32_t owner) const {
  if (owner == kRoot) return layout_.Bits == 32 ? layout_.RootCluster : 0;
  if (const Walked* dir = WalkedDir(owner)) return dir->First;
  // A file's: from its entry, in its parent's directory.
  uint32_t first = 0;
  ForEachEntry(ParentOf(owner), [&](const DirEntry& e) {
    if (e.Owner == owner) first = e.FirstCluster;
  });
  return first;
}

bool FatVolume::ForEachEntry(uint32_t dir,
                             const std::function<void(const DirEntry&)>& visit) const {
  const Walked* walked = WalkedDir(dir);
  if (walked == nullptr) return false;
  // The walk gave the entries that get an owner the owners from Child on, in order.
  uint32_t next = walked->Child;
  ReadDirectory(
      walked->First,
      [&](const uint8_t* e, std::string_view longName) {
        DirEntry entry = EntryOf(e, longName);
        if (GetsOwner(e)) entry.Owner = next++;
        visit(entry);
      },
      nullptr);
  return true;
}

bool FatVolume::Find(const std::vector<std::string>& words, DirEntry& entry, bool deleted) const {
  DirEntry at;
  at.What = DirEntry::Kind::Dir;
  at.Attributes = 0x10;
  at.FirstCluster = layout_.Bits == 32 ? layout_.RootCluster : 0;
  at.Owner = kRoot;
  if (owners_.empty()) return false;
  for (const std::string& word : words) {
    if (at.What != DirEntry::Kind::Dir || at.Owner == kNoOwner) return false;
    bool found = false;
    DirEntry match;
    ForEachEntry(at.Owner, [&](const DirEntry& e) {
      if (found || e.What == DirEntry::Kind::Label) return;
      if (e.What == DirEntry::Kind::Deleted && !deleted) return;
      if (SameName(e.ShortName, word) || (e.LongName && SameName(e.Name, word))) {
        match = e;
        found = true;
      }
    });
    if (!found) return false;
    at = match;
  }
  entry = at;
  return true;
}

uint64_t FatVolume::ForEachDataRun(
    const DirEntry& entry, const std::function<void(uint32_t first, uint32_t count)>& visit) const {
  const uint64_t clusterBytes = uint64_t{layout_.BytesPerSector} * layout_.SectorsPerCluster;
  switch (entry.What) {
    case DirEntry::Kind::Label:
      return 0;
    case DirEntry::Kind::Dir:
      if (entry.Owner == kRoot && layout_.Bits != 32) return 0;  // the fixed root
      return ForEachChainRun(entry.FirstCluster, mapped_, visit);
    case DirEntry::Kind::File:
      return ForEachChainRun(entry.FirstCluster,
                             (uint64_t{entry.Size} + clusterBytes - 1) / clusterBytes, visit);
    case DirEntry::Kind::Deleted: {
      uint32_t first, count;
      if (!GuessOf(entry, first, count)) return 0;
      for (uint32_t c = first; c < first + count; ++c) {
        if (fat_[c] != 0 && Code(c) != kCodeDeleted) return 0;  // not whole
      }
      visit(first, count);
      return count;
    }
  }
  return 0;
}

bool FatVolume::NextOfOwner(uint32_t sector, uint32_t& next) const {
  const SectorInfo info = At(sector);
  if (info.Owner == kNoOwner) return false;
  const FatLayout& l = layout_;
  if (info.What == Role::Root) {
    if (sector + 1 >= l.DataStart || sector + 1 >= l.Sectors) return false;
    next = sector + 1;
    return true;
  }
  if (sector + 1 < ClusterSector(info.Cluster) + l.SectorsPerCluster) {
    next = sector + 1;
    return true;
  }
  uint32_t after = 0;
  if (info.What == Role::Deleted) {
    after = info.Cluster + 1;
  } else {
    // The cluster after this one along the owner's chain, cut as the walk cut it.
    bool here = false, done = false;
    ForEachChainRun(FirstClusterOf(info.Owner), mapped_, [&](uint32_t from, uint32_t count) {
      if (done) return;
      if (here) {
        after = from;
        done = true;
      } else if (info.Cluster >= from && info.Cluster - from < count) {
        if (info.Cluster - from + 1 < count) {
          after = info.Cluster + 1;
          done = true;
        } else {
          here = true;
        }
      }
    });
  }
  if (!InData(after) || !OwnsCluster(info.Owner, after)) return false;
  next = static_cast<uint32_t>(ClusterSector(after));
  return true;
}

bool FatVolume::PreviousOfOwner(uint32_t sector, uint32_t& previous) const {
  const SectorInfo info = At(sector);
  if (info.Owner == kNoOwner || sector == 0) return false;
  const FatLayout& l = layout_;
  if (info.What == Role::Root) {
    if (sector <= l.RootStart) return false;
    previous = sector - 1;
    return true;
  }
  if (sector > ClusterSector(info.Cluster)) {
    previous = sector - 1;
    return true;
  }
  uint32_t before = 0;
  if (info.What == Role::Deleted) {
    before = info.Cluster - 1;
  } else {
    uint32_t last = 0;  // the last cluster of the run before
    bool done = false;
    ForEachChainRun(FirstClusterOf(info.Owner), mapped_, [&](uint32_t from, uint32_t count) {
      if (done) return;
      if (info.Cluster >= from && info.Cluster - from < count) {
        before = info.Cluster == from ? last : info.Cluster - 1;
        done = true;
      }
      last = from + count - 1;
    });
  }
  if (!InData(before) || !OwnsCluster(info.Owner, before)) return false;
  previous = static_cast<uint32_t>(ClusterSector(before) + l.SectorsPerCluster - 1);
  return true;
}

}  // namespace zonpel
