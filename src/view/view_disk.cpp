// The view's drive over the DOS services and the volume.
#include "view/view_disk.h"

#include <algorithm>

#include "core/hex.h"
#include "map/text_search.h"
#include "text/failures.h"
#include "text/translate.h"
#include "text/worded.h"

namespace zonpel {

namespace {

// Folds only the ASCII letters a to z, so the bytes of other characters must match exactly. An
// empty prefix fits each name.
bool StartsNoCase(const std::string& name, const std::string& prefix) {
  if (prefix.size() > name.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = name[i], b = prefix[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;
  }
  return true;
}

}  // namespace

ViewDisk::ViewDisk(DosServices& dos, uint8_t drive, Charset& charset)
    : dos_(dos), drive_(drive), charset_(charset), source_(dos, drive) {}

// Must succeed before the other calls: it sets the sector size and the last sector that they use.
// A boot sector that cannot be read does not make it fail; the drive is then walked by sectors
// alone, without a FAT.
bool ViewDisk::Open() {
  // The drive's size as a dump finds it; a FAT volume's own count reaches past 16 bits.
  DriveSpace space = dos_.QueryDriveSpace(static_cast<uint8_t>(drive_ + 1));
  if (space.SectorsPerCluster == kNoSuchDrive) {
    dos_.ExplainRefusal(drive_, Refusal::NoSuchDrive, 0);
    return false;
  }
  if (space.BytesPerSector == 0) {
    dos_.ExplainRefusal(drive_, Refusal::NoSectorSize, 0);
    return false;
  }
  // Checked before the read below, whose buffer on the stack holds kSectorBufferSize bytes.
  if (space.BytesPerSector > kSectorBufferSize) {
    dos_.ExplainRefusal(drive_, Refusal::SectorTooLarge, space.BytesPerSector);
    return false;
  }
  sectorSize_ = space.BytesPerSector;
  last_ = static_cast<uint16_t>(uint32_t{space.TotalClusters} * space.SectorsPerCluster);
  uint8_t sector0[kSectorBufferSize];
  SectorsRead read = source_.Read(0, 1, sector0, sizeof sector0);
  ++reads_;
  VolumeShape shape;
  // The order of the tests matters: sector0 is probed only after a good read, and shape is looked
  // at only once the probe has accepted it.
  fat_ = read.Status == SectorStatus::Ok && ProbeVolume(sector0, read.Delivered, shape) &&
         shape.BytesPerSector == sectorSize_;
  // The volume's own count replaces the drive's: 2880 sectors give 2879 as the last. A count of 0
  // is passed over, as 0 - 1 would wrap to the highest number.
  if (fat_ && shape.OwnSectors > 0) last_ = shape.OwnSectors - 1;
  return true;
}

bool ViewDisk::Read(uint32_t sector, uint8_t* buffer, std::string& why) {
  ++reads_;
  SectorsRead read = source_.Read(sector, 1, buffer, sectorSize_);
  switch (read.Status) {
    case SectorStatus::Ok:
      // A sector that the drive reads shorter (a D88 sector of another size) shows what
      // came and zeros after it, as the dump shows it.
      return true;
    case SectorStatus::PastEnd:
      why = Worded(N_("sector {0} lies past the end of the drive"), {HexText(sector, 4)});
      return false;
    case SectorStatus::NoDrive:
      why = Worded(N_("there is no such drive"));
      return false;
    case SectorStatus::Failed:
    default: {
      // The drive's own words for why, as a dump says them: a CRC error that the image
      // stores, a sector missing from a track, a device's error.
      ReadFault fault;
      // Reason packs three values: the low byte is Why, the next one Status, and the bits from 16
      // up Error. 0x00170204 gives Why 4, Status 2 and Error 23.
      fault.Why = static_cast<ReadFailure>(read.Reason & 0xFF);
      fault.Status = static_cast<uint8_t>(read.Reason >> 8);
      fault.Error = static_cast<int>(read.Reason >> 16);
      ErrorLine words = ErrorLine(OwnEncoding::Utf8).Blank();
      SayReadFault(words, fault, [](int error) {
        return Worded(N_("error {0} of the host"), {std::to_string(error)});
      });
      why = Worded(N_("sector {0} cannot be read: {1}"),
                   {HexText(sector, 4), std::string(words.View())});
      return false;
    }
  }
}

const Volume* ViewDisk::Tree() {
  if (!fat_) return nullptr;
  if (!built_) {
    // Set before the build, so that a failed one is not tried again at each call.
    built_ = true;
    // The faults are counted, not written: standard error would draw over the screen.
    volume_ =
        ReadVolume(source_, charset_, [this](const Volume&, const VolumeFault&) { ++faults_; });
    // The probe in Open can accept a boot sector whose volume then cannot be built, so HasFat may
    // turn false after the first call here.
    if (volume_ == nullptr) fat_ = false;
  }
  return volume_.get();
}

SectorRole ViewDisk::RoleOf(uint32_t sector) {
  SectorRole role;
  // The first call may walk the whole volume; without one, the role stays "-" with no owner.
  const Volume* volume = Tree();
  if (volume == nullptr) return role;
  SectorInfo info = volume->At(sector);
  role.Role = RoleText(info.What, info.FatNumber);
  if (info.Owner != Volume::kNoOwner) role.Owner = volume->PathOf(info.Owner);
  role.Cluster = info.Cluster;
  return role;
}

bool ViewDisk::ClusterSector(uint32_t cluster, uint32_t& sector, std::string& why) {
  const Volume* volume = Tree();
  if (volume == nullptr) {
    why = Worded(N_("no FAT file system on the drive: it has no clusters"));
    return false;
  }
  const VolumeShape shape = volume->Shape();
  // Clusters are numbered from 2, and the first test keeps the subtraction from wrapping. With 100
  // clusters, 101 is the last good one: 101 - 2 = 99.
  if (cluster < 2 || cluster - 2 >= shape.Clusters) {
    why = Worded(N_("no cluster {0}: the clusters are 2 to {1}"),
                 {HexText(cluster, 1), HexText(shape.Clusters + 1, 1)});
    return false;
  }
  // Kept in 64 bits until it is compared with last_, so that narrowing cannot turn a far sector
  // into a near one.
  uint64_t first = volume->ClusterSector(cluster);
  if (first > last_) {
    why = Worded(N_("cluster {0} lies past the drive's last sector"), {HexText(cluster, 1)});
    return false;
  }
  sector = static_cast<uint32_t>(first);
  return true;
}

bool ViewDisk::PathSector(const std::string& path, uint32_t& sector, std::string& why) {
  const Volume* volume = Tree();
  std::string shown;
  AppendEscaped(path, shown, true);
  if (volume == nullptr) {
    why = Worded(N_("no FAT file system on the drive: it has no files"));
    return false;
  }
  DirEntry entry;
  if (!volume->Find(PathWords(path), entry)) {
    why = Worded(N_("{0}: no such file or directory on the drive"), {shown});
    return false;
  }
  // A fixed root lies before the data area and has no chain, so the search for runs below would
  // find nothing. A FAT32 root has a chain and goes on.
  if (entry.What == DirEntry::Kind::Dir && entry.Owner == Volume::kRoot &&
      volume->Shape().FixedRoot) {
    sector = static_cast<uint32_t>(volume->Shape().RootStart);
    return true;
  }
  bool found = false;
  uint32_t first = 0;
  // The visitor cannot stop the walk, so found keeps the first run while the later ones pass. An
  // empty file has none.
  volume->ForEachDataRun(entry, [&](uint32_t from, uint32_t) {
    if (!found) first = from;
    found = true;
  });
  if (!found) {
    why = Worded(N_("{0} holds no clusters"), {shown});
    return false;
  }
  return ClusterSector(first, sector, why);
}

std::vector<std::string> ViewDisk::Completions(const std::string& path) {
  std::vector<std::string> names;
  const Volume* volume = Tree();
  if (volume == nullptr) return names;
  // "/DOCS/RE" splits into "/DOCS" and "RE". With no separator, the whole path is the prefix;
  // after a final one, the prefix is empty and all files and directories fit.
  size_t cut = path.find_last_of("/\\");
  std::string dir = cut == std::string::npos ? "" : path.substr(0, cut);
  std::string prefix = cut == std::string::npos ? path : path.substr(cut + 1);
  DirEntry at;
  if (!volume->Find(PathWords(dir), at) || at.What != DirEntry::Kind::Dir) return names;
  volume->ForEachEntry(at.Owner, [&](const DirEntry& e) {
    if (e.What != DirEntry::Kind::File && e.What != DirEntry::Kind::Dir) return;
    // The long name is preferred; the short one is offered only when the long one does not fit, as
    // when "README~" is typed for "Readme first.txt".
    const std::string& name = StartsNoCase(e.Name, prefix) ? e.Name : e.ShortName;
    if (!StartsNoCase(name, prefix)) return;
    names.push_back(name + (e.What == DirEntry::Kind::Dir ? "/" : ""));
  });
  return names;
}

bool ViewDisk::Find(const std::string& pattern, bool forward, uint32_t& sector, uint32_t& offset) {
  if (pattern.empty()) return false;
  // Copies, because the callbacks write to sector and offset while still comparing with the start.
  const uint32_t from = sector, at = offset;
  // Windows of sectors that grow as they go, so that a near match is found at once and a
  // far one with few passes; a match that starts inside a window is found whole.
  uint64_t window = 64;
  if (forward) {
    // From sector 0 the windows are 0 to 63, 64 to 191, 192 to 447. first must move by the old
    // size before window doubles, or sectors would be skipped.
    for (uint64_t first = from; first <= last_; first += window, window *= 2) {
      uint64_t end = std::min<uint64_t>(first + window - 1, last_);
      bool found = false;
      SearchSectors(
          source_, static_cast<uint32_t>(first), static_cast<uint32_t>(end), pattern,
          [&](uint32_t s, uint32_t o) {
            // Matches before the starting byte are dropped, and found keeps later ones from
            // replacing the first.
            if (found || s < from || (s == from && o < at)) return;
            found = true;
            sector = s;
            offset = o;
          },
          [](uint32_t, uint32_t) {});
      reads_ += end - first + 1;
      if (found) return true;
      if (end == last_) break;
    }
    return false;
  }
  uint64_t end = from;
  for (;;) {
    // From sector 100 the windows are 37 to 100, then 0 to 36; the test stops the subtraction from
    // going below 0.
    uint64_t first = end + 1 > window ? end + 1 - window : 0;
    bool found = false;
    SearchSectors(
        source_, static_cast<uint32_t>(first), static_cast<uint32_t>(end), pattern,
        [&](uint32_t s, uint32_t o) {
          if (s > from || (s == from && o >= at)) return;
          found = true;  // the last one before wins
          sector = s;
          offset = o;
        },
        [](uint32_t, uint32_t) {});
    reads_ += end - first + 1;
    if (found) return true;
    // Must come before the step back, since first - 1 would wrap at 0.
    if (first == 0) return false;
    end = first - 1;
    window *= 2;
  }
}

const std::vector<MapRun>& ViewDisk::Runs() {
  if (!runsMade_) {
    // Set even without a volume, so that an empty list is remembered too.
    runsMade_ = true;
    const Volume* volume = Tree();
    if (volume != nullptr) {
      ForEachRun(*volume, 0, last_, [&](const MapRun& run) { runs_.push_back(run); });
    }
  }
  return runs_;
}

// The qualified name is needed: inside the class, the method's name hides the free function's.
std::string ViewDisk::RunLine(const MapRun& run) { return zonpel::RunLine(Tree(), run); }

}  // namespace zonpel
