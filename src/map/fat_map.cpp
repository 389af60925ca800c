// The map of a FAT volume: layout, first FAT, a walk of the tree, the guesses of where
// deleted files lie, and the runs of sectors that share a role and an owner.
#include "map/fat_map.h"

#include <algorithm>
#include <cstring>

#include "images/boot_sector.h"
#include "images/image_fields.h"
#include "text/utf8.h"

namespace zonpel {

namespace {

constexpr size_t kEntrySize = 32;
constexpr uint32_t kNoMatch = 0xFFFFFFFF;
constexpr size_t kMaxLongParts = 20;  // 20 parts of 13 units hold the 255 of a long name
constexpr size_t kUnitsPerPart = 13;
// Where the 13 UTF-16 units of a long-name entry lie.
constexpr uint8_t kUnitOffsets[kUnitsPerPart] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
// The sectors read at once, at most (the FAT and directories are read in such pieces).
constexpr uint32_t kReadBytes = 64 * 1024;

std::string Hex(uint32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  char text[9];
  int n = 0;
  do {
    text[n++] = kDigits[value & 15];
    value >>= 4;
  } while (value != 0);
  std::string out;
  while (n > 0) out += text[--n];
  return out;
}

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

uint32_t FatMap::AddOwner(uint32_t parent, std::string_view name) {
  owners_.push_back({parent, static_cast<uint32_t>(names_.size())});
  names_.insert(names_.end(), name.begin(), name.end());
  return static_cast<uint32_t>(owners_.size() - 1);
}

std::string FatMap::PathOf(uint32_t owner) const {
  if (owner >= owners_.size()) return "-";
  if (owner == 0) return "/";
  std::vector<uint32_t> up;
  for (uint32_t o = owner; o != 0 && o < owners_.size(); o = owners_[o].Parent) up.push_back(o);
  std::string path;
  for (size_t i = up.size(); i-- > 0;) {
    // A name runs up to the next owner's.
    const uint32_t at = owners_[up[i]].NameAt;
    const size_t end = up[i] + 1 < owners_.size() ? owners_[up[i] + 1].NameAt : names_.size();
    path += '/';
    path.append(names_.begin() + at, names_.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return path;
}

void FatMap::Report(uint32_t owner, const std::string& what) {
  if (*report_) (*report_)(PathOf(owner) + ": " + what);
}

bool FatMap::IsEnd(uint32_t value) const {
  switch (layout_.Bits) {
    case 12:
      return value >= 0xFF8;
    case 16:
      return value >= 0xFFF8;
    default:
      return value >= 0x0FFFFFF8;
  }
}

bool FatMap::IsBad(uint32_t value) const {
  switch (layout_.Bits) {
    case 12:
      return value == 0xFF7;
    case 16:
      return value == 0xFFF7;
    default:
      return value == 0x0FFFFFF7;
  }
}

bool FatMap::Build(SectorSource& source, Charset& charset, const FaultReport& report,
                   const std::vector<std::string>* target) {
  *this = FatMap();
  source_ = &source;
  charset_ = &charset;
  report_ = &report;
  targetWords_ = target;
  buffer_.assign(kReadBytes, 0);
  SectorsRead boot = source.Read(0, 1, buffer_.data(), buffer_.size());
  if (boot.Status != SectorStatus::Ok) return false;
  if (!ReadFatLayout(buffer_.data(), boot.Delivered, layout_)) return false;
  FatLayout& l = layout_;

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
    if (report) {
      report("/: the volume's " + Hex(l.FsSectors) + " sectors run past the drive's end at " +
             Hex(past));
    }
  }
  uint64_t fitting = l.DataStart >= l.Sectors ? 0 : (l.Sectors - l.DataStart) / l.SectorsPerCluster;
  uint64_t highest = l.Bits == 12 ? 0xFF6 : l.Bits == 16 ? 0xFFF6 : 0x0FFFFFF6;
  mapped_ = static_cast<uint32_t>(std::min<uint64_t>({l.Clusters, fitting, highest - 1}));
  fat_.assign(uint64_t{mapped_} + 2, 0);

  AddOwner(kNoOwner, "");  // 0: the root
  bool wholeTarget = target != nullptr && target->empty();
  if (wholeTarget) target_ = 0;
  uint32_t matched = target != nullptr && !wholeTarget ? 0 : kNoMatch;
  ReadFat();
  if (l.Bits == 32) {
    pending_.push_back({0, l.RootCluster, matched});
    if (l.BackupSector != 0 && l.BackupSector + 1 < l.ReservedSectors) {
      SectorsRead r = source.Read(l.BackupSector + 1, 1, buffer_.data(), buffer_.size());
      backupFsInfo_ = r.Status == SectorStatus::Ok && r.Delivered >= 4 &&
                      std::memcmp(buffer_.data(), "RRaA", 4) == 0 &&
                      l.BackupSector + 1 != l.FsInfoSector;
    }
  } else {
    pending_.push_back({0, 0, matched});
  }
  while (!pending_.empty()) {
    Pending dir = pending_.back();
    pending_.pop_back();
    Walk(dir);
  }
  MarkDeleted();
  std::sort(heads_.begin(), heads_.end());
  blocks_ = {};
  std::sort(crossed_.begin(), crossed_.end());
  buffer_ = {};
  return true;
}

void FatMap::ReadFat() {
  const FatLayout& l = layout_;
  const uint64_t entries = uint64_t{l.SectorsPerFat} * l.BytesPerSector * 8 / l.Bits;
  const uint64_t wanted = uint64_t{mapped_} + 2;
  if (entries < wanted && report_ && *report_) {
    (*report_)("/: the FAT holds " + Hex(static_cast<uint32_t>(entries)) + " entries for " +
               Hex(static_cast<uint32_t>(wanted)) + " clusters; the rest count as free");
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
    if (failedCount != 0 && *report_) {
      (*report_)("/: FAT sectors " + Hex(failedFrom) + "-" + Hex(failedFrom + failedCount - 1) +
                 " cannot be read; their clusters count as free");
    }
    failedCount = 0;
  };
  for (uint32_t done = 0; done < sectors;) {
    uint32_t n = std::min(perRead, sectors - done);
    uint64_t at = l.FatStart + done;
    uint8_t* piece = buffer_.data();
    std::memset(piece, 0, kReadBytes);
    SectorsRead r = at > 0xFFFFFFFFu
                        ? SectorsRead{SectorStatus::PastEnd, 0}
                        : source_->Read(static_cast<uint32_t>(at), n, piece, kReadBytes);
    uint32_t good = n;
    if (r.Status != SectorStatus::Ok) {
      good = std::min(r.Whole, n - 1);
      std::memset(piece + size_t{good} * l.BytesPerSector, 0,
                  kReadBytes - size_t{good} * l.BytesPerSector);
      uint32_t bad = static_cast<uint32_t>(at + good);
      if (failedCount != 0 && bad != failedFrom + failedCount) sayFailed();
      if (failedCount == 0) failedFrom = bad;
      ++failedCount;
      n = good + 1;
    } else {
      sayFailed();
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

void FatMap::AddHead(uint32_t cluster, uint32_t owner) {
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

uint32_t FatMap::OwnerDuringWalk(uint32_t cluster) const {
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

uint32_t FatMap::OwnerAt(uint32_t cluster, size_t& hint) const {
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

uint32_t FatMap::Claim(uint32_t owner, uint32_t first, Role role, uint64_t limit,
                       std::vector<uint32_t>* chain, uint64_t wanted) {
  const uint32_t code = role == Role::Dir ? kCodeDir : kCodeFile;
  uint32_t c = first, n = 0, previous = 0;
  bool crossSaid = false, ended = false;
  while (n < limit) {
    if (c < 2 || c >= uint64_t{mapped_} + 2) {
      Report(owner, n == 0 ? "its first cluster " + Hex(c) + " lies outside the data area"
                           : "its chain leaves the data area after cluster " + Hex(previous) +
                                 " with " + Hex(c));
      break;
    }
    uint32_t value = Value(c);
    if (value == 0) {
      Report(owner, "its chain runs into cluster " + Hex(c) + ", which the FAT marks free");
      break;
    }
    if (IsBad(value)) {
      Report(owner, "its chain runs into cluster " + Hex(c) + ", which the FAT marks bad");
      break;
    }
    if ((fat_[c] & kMine) != 0) {
      Report(owner, "its chain loops back to cluster " + Hex(c));
      break;
    }
    if (Code(c) != kCodeNone) {
      bool already = Code(c) == kCodeCross;
      if (!crossSaid) {
        Report(owner,
               "cluster " + Hex(c) + " is also in the chain of " + PathOf(OwnerDuringWalk(c)));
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
      if (chain != nullptr) chain->push_back(c);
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
    Report(owner, "its chain of " + Hex(n) + " clusters is shorter than its size (" +
                      Hex(static_cast<uint32_t>(std::min<uint64_t>(wanted, 0xFFFFFFFF))) +
                      " clusters)");
  }
  return n;
}

void FatMap::Walk(const Pending& dir) {
  const FatLayout& l = layout_;
  // The subdirectories found here are walked in the order of their entries: they are
  // taken from the end of pending_, so they are turned round when this one is done.
  const size_t pendingBefore = pending_.size();
  struct InOrder {
    std::vector<Pending>& Stack;
    size_t From;
    ~InOrder() { std::reverse(Stack.begin() + static_cast<std::ptrdiff_t>(From), Stack.end()); }
  } inOrder{pending_, pendingBefore};
  std::vector<uint32_t> chain;
  if (dir.FirstCluster != 0 || l.Bits == 32) {
    if (dir.FirstCluster >= 2 && dir.FirstCluster < uint64_t{mapped_} + 2 &&
        Code(dir.FirstCluster) != kCodeNone) {
      // The same directory reached a second time (a loop of the tree, or two entries of one
      // chain): its clusters are cross-linked, and it is walked only once.
      Claim(dir.Owner, dir.FirstCluster, Role::Dir, mapped_, nullptr, UINT64_MAX);
      Report(dir.Owner,
             "the directory is walked once, as " + PathOf(OwnerDuringWalk(dir.FirstCluster)));
      return;
    }
    Claim(dir.Owner, dir.FirstCluster, Role::Dir, mapped_, &chain, UINT64_MAX);
  }
  // The long name being gathered, part by part from the last.
  uint16_t units[kMaxLongParts * kUnitsPerPart];
  size_t parts = 0;
  uint32_t expect = 0;  // the number of the next part, 0 when none is being gathered
  uint8_t sum = 0;
  bool whole = false;

  auto walkSectors = [&](uint64_t first, uint32_t count) -> bool {
    const uint32_t perRead = kReadBytes / l.BytesPerSector;
    for (uint32_t done = 0; done < count;) {
      uint32_t n = std::min(perRead, count - done);
      uint64_t at = first + done;
      if (at + n > l.Sectors) return false;
      SectorsRead r = source_->Read(static_cast<uint32_t>(at), n, buffer_.data(), kReadBytes);
      uint32_t good = n;
      if (r.Status != SectorStatus::Ok) {
        good = std::min(r.Whole, n - 1);
        Report(dir.Owner,
               "directory sector " + Hex(static_cast<uint32_t>(at + good)) + " cannot be read");
      }
      for (size_t off = 0; off + kEntrySize <= size_t{good} * l.BytesPerSector; off += kEntrySize) {
        const uint8_t* e = buffer_.data() + off;
        if (e[0] == 0) return false;  // the end of the directory
        if ((e[11] & 0x3F) == 0x0F && e[0] != 0xE5) {
          uint32_t number = e[0] & 0x1F;
          if ((e[0] & 0x40) != 0 && number >= 1 && number <= kMaxLongParts) {
            parts = number;
            sum = e[13];
            std::fill(units, units + parts * kUnitsPerPart, uint16_t{0});
          } else if (expect == 0 || number + 1 != expect || e[13] != sum) {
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
        Entry(dir, e, longName);
      }
      if (good < n) {
        expect = 0;
        whole = false;
        n = good + 1;
      }
      done += n;
    }
    return true;
  };

  if (dir.FirstCluster == 0 && l.Bits != 32) {
    walkSectors(l.RootStart, l.RootSectors);
    return;
  }
  for (uint32_t cluster : chain) {
    if (!walkSectors(l.DataStart + uint64_t{cluster - 2} * l.SectorsPerCluster,
                     l.SectorsPerCluster)) {
      return;
    }
  }
}

void FatMap::Entry(const Pending& dir, const uint8_t* e, std::string_view longName) {
  const FatLayout& l = layout_;
  const uint8_t attr = e[11];
  const bool deleted = e[0] == 0xE5;
  const bool directory = (attr & 0x10) != 0;
  if (!deleted && (attr & 0x08) != 0 && !directory) return;  // the volume label
  if (e[0] == '.' && (std::memcmp(e + 1, "          ", 10) == 0 ||
                      (e[1] == '.' && std::memcmp(e + 2, "         ", 9) == 0))) {
    return;  // . and ..
  }
  uint8_t base[8], ext[3];
  std::memcpy(base, e, 8);
  std::memcpy(ext, e + 8, 3);
  if (deleted) base[0] = '?';
  if (base[0] == 0x05) base[0] = 0xE5;  // a first byte of 0xE5 is stored as 0x05
  size_t baseSize = 8, extSize = 3;
  while (baseSize > 0 && base[baseSize - 1] == ' ') --baseSize;
  while (extSize > 0 && ext[extSize - 1] == ' ') --extSize;
  std::string shortName;
  charset_->FromShiftJis(base, baseSize, shortName);
  if (extSize > 0) {
    shortName += '.';
    charset_->FromShiftJis(ext, extSize, shortName);
  }
  std::string display;
  AppendEscaped(longName.empty() || deleted ? std::string_view(shortName) : longName, display);

  const uint32_t first = le16(e + 26) | (l.Bits == 32 ? uint32_t{le16(e + 20)} << 16 : 0);
  const uint32_t size = le32(e + 28);
  const uint64_t clusterBytes = uint64_t{l.BytesPerSector} * l.SectorsPerCluster;
  const uint64_t clusters = (uint64_t{size} + clusterBytes - 1) / clusterBytes;

  bool matched = false, last = false;
  if (!deleted && dir.Matched != kNoMatch && targetWords_ != nullptr &&
      dir.Matched < targetWords_->size()) {
    const std::string& word = (*targetWords_)[dir.Matched];
    matched = SameName(shortName, word) || (!longName.empty() && SameName(longName, word));
    last = matched && dir.Matched + 1 == targetWords_->size();
  }
  if (deleted) {
    // A guess is kept (and its name with it) only while it may hold: its clusters are all
    // free at the end only when they lie in the data area and its first and last are free
    // in the FAT now, as FAT values do not change.
    const uint64_t end = uint64_t{mapped_} + 2;
    if (!directory && first >= 2 && size > 0 && first < end && clusters <= end - first &&
        Value(first) == 0 && Value(static_cast<uint32_t>(first + clusters - 1)) == 0) {
      deleted_.push_back(
          {AddOwner(dir.Owner, display), first, static_cast<uint32_t>(clusters), false});
    }
    return;
  }
  if (directory) {
    uint32_t owner = AddOwner(dir.Owner, display);
    if (last && target_ == kNoOwner) target_ = owner;
    if (first == 0) {
      Report(owner, "the directory has no first cluster");
      return;
    }
    pending_.push_back({owner, first, matched && !last ? dir.Matched + 1 : kNoMatch});
    return;
  }
  if (size == 0 && !last) return;  // no clusters, nothing to map
  uint32_t owner = AddOwner(dir.Owner, display);
  if (last && target_ == kNoOwner) target_ = owner;
  if (size > 0) Claim(owner, first, Role::File, clusters, nullptr, clusters);
}

void FatMap::MarkDeleted() {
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

bool FatMap::OwnsCluster(uint32_t owner, uint32_t cluster) const {
  size_t hint = 0;
  if (cluster < fat_.size() && Code(cluster) != kCodeNone && OwnerAt(cluster, hint) == owner) {
    return true;
  }
  return std::binary_search(crossed_.begin(), crossed_.end(), std::make_pair(cluster, owner));
}

// The role of sector, and the last sector of the stretch from it that shares it: the rest
// of its cluster in the data area, else the rest of its region.
Role FatMap::SectorRole(uint32_t sector, uint32_t& fatNumber, uint32_t& cluster, uint32_t& owner,
                        size_t& hint) const {
  const FatLayout& l = layout_;
  fatNumber = 0;
  cluster = 0;
  owner = kNoOwner;
  if (sector == 0) return Role::Boot;
  if (sector < l.ReservedSectors) {
    if (l.Bits == 32 && sector == l.FsInfoSector) return Role::FsInfo;
    if (l.Bits == 32 && l.BackupSector != 0 &&
        (sector == l.BackupSector || (backupFsInfo_ && sector == l.BackupSector + 1))) {
      return Role::Backup;
    }
    return Role::Reserved;
  }
  if (sector < l.RootStart) {
    fatNumber = static_cast<uint32_t>((sector - l.FatStart) / l.SectorsPerFat) + 1;
    return Role::Fat;
  }
  if (sector < l.DataStart) {
    owner = 0;
    return Role::Root;
  }
  uint64_t index = (sector - l.DataStart) / l.SectorsPerCluster;
  if (index >= mapped_) return Role::Tail;
  cluster = static_cast<uint32_t>(index + 2);
  Role r;
  switch (Code(cluster)) {
    case kCodeDir:
      r = Role::Dir;
      break;
    case kCodeFile:
      r = Role::File;
      break;
    case kCodeCross:
      r = Role::Cross;
      break;
    case kCodeDeleted:
      r = Role::Deleted;
      break;
    default: {
      const uint32_t value = Value(cluster);
      return value == 0 ? Role::Free : IsBad(value) ? Role::Bad : Role::Lost;
    }
  }
  owner = OwnerAt(cluster, hint);
  return r;
}

void FatMap::At(uint32_t sector, Role& role, uint32_t& fatNumber, uint32_t& owner) const {
  uint32_t cluster;
  size_t hint = 0;
  fatNumber = 0;
  if (sector >= layout_.Sectors) {
    role = Role::None;
    owner = kNoOwner;
    return;
  }
  role = SectorRole(sector, fatNumber, cluster, owner, hint);
}

void FatMap::ForEachRun(uint32_t first, uint32_t last,
                        const std::function<void(const MapRun&)>& visit) const {
  const FatLayout& l = layout_;
  if (l.Sectors == 0) return;
  if (last >= l.Sectors) last = l.Sectors - 1;
  MapRun run;
  bool open = false;
  size_t hint = 0;
  uint64_t s = first;
  while (s <= last) {
    uint32_t fatNumber, cluster, owner;
    Role r = SectorRole(static_cast<uint32_t>(s), fatNumber, cluster, owner, hint);
    // The stretch from s that shares this role: a cluster, a FAT copy, the root, the tail,
    // or one sector of the reserved area.
    uint64_t end;
    if (cluster != 0) {
      end = l.DataStart + uint64_t{cluster - 1} * l.SectorsPerCluster - 1;
    } else if (r == Role::Fat) {
      end = l.FatStart + uint64_t{fatNumber} * l.SectorsPerFat - 1;
    } else if (r == Role::Root) {
      end = l.DataStart - 1;
    } else if (r == Role::Tail) {
      end = l.Sectors - 1;
    } else {
      end = s;
    }
    if (end > last) end = last;
    bool joins = open && run.What == r && run.FatNumber == fatNumber && run.Owner == owner &&
                 run.Last + 1 == s &&
                 (cluster == 0 ? !run.HasClusters
                               : run.HasClusters && (run.LastCluster == cluster ||
                                                     run.LastCluster + 1 == cluster));
    if (joins) {
      run.Last = static_cast<uint32_t>(end);
      if (cluster != 0) run.LastCluster = cluster;
    } else {
      if (open) visit(run);
      run = MapRun{static_cast<uint32_t>(s),
                   static_cast<uint32_t>(end),
                   r,
                   fatNumber,
                   cluster != 0,
                   cluster,
                   cluster,
                   owner};
      open = true;
    }
    s = end + 1;
  }
  if (open) visit(run);
}

}  // namespace zonpel
