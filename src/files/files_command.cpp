// --list and --copy over a FAT volume: the tree walked depth first in directory order (one
// directory's entries held at a time for each level), each entry a line, or a host file
// written a piece of its clusters at a time.
#include "files/files_command.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/run_state.h"
#include "files/files_faults.h"
#include "files/host_names.h"
#include "files/list_line.h"
#include "text/fit_columns.h"
#include "text/translate.h"
#include "text/utf8.h"
#include "volume/fault_words.h"
#include "volume/sector_source.h"
#include "volume/volume.h"

namespace zonpel {

namespace {

// The bytes read from the drive at once, at most: a file streams through this.
constexpr size_t kPieceBytes = 64 * 1024;
// The progress line shows after this long, and is drawn again at most this often.
constexpr uint64_t kProgressAfterMs = 1000;
constexpr uint64_t kProgressEveryMs = 200;

// Says why the drive was refused, as a dump would.
void Refuse(DosServices& dos, uint8_t drive) {
  if (drive < kFilesDriveLetters) dos.QueryDriveSpace(static_cast<uint8_t>(drive + 1));
  dos.ExplainRefusal(drive, Refusal::NoSuchDrive, 0);
}

// The volume of the request's drive, read as the map reads it; its faults are lines on
// standard error, counted.
class OpenVolume {
 public:
  OpenVolume(DosServices& dos, FilesOut& out, uint8_t drive)
      : dos_(dos), out_(out), drive_(drive), source_(dos, drive) {
    prefix_ = std::string(1, static_cast<char>('A' + (drive < 26 ? drive : 0))) + ": ";
  }

  // Builds the volume; false (the refusal said) when the drive has none that zonpel takes.
  bool Open(Charset& charset) {
    if (drive_ >= kFilesDriveLetters) {
      Refuse(dos_, drive_);
      return false;
    }
    VolumeReport report = [this](const Volume& volume, const VolumeFault& fault) {
      ++faults_;
      out_.Error(prefix_ + FaultLine(volume, fault));
    };
    volume_ = ReadVolume(source_, charset, report);
    if (volume_ == nullptr) {
      Refuse(dos_, drive_);
      return false;
    }
    const uint32_t sectorSize = volume_->Shape().BytesPerSector;
    if (sectorSize > kSectorBufferSize) {
      dos_.QueryDriveSpace(static_cast<uint8_t>(drive_ + 1));
      dos_.ExplainRefusal(drive_, Refusal::SectorTooLarge, static_cast<uint16_t>(sectorSize));
      return false;
    }
    return true;
  }

  // The entry that path names (deleted ones by their '?'); false, said, when it is not there.
  bool Find(const std::string& path, DirEntry& entry) {
    if (volume_->Find(PathWords(path), entry, true)) return true;
    FilesFault none{FilesFaultCode::NoSuchPath};
    AppendEscaped(path, none.Path, true);
    out_.Error(prefix_ + FilesFaultLine(none));
    return false;
  }

  // The path of entry in directory dirPath ("" for the root), escaped.
  std::string PathIn(const std::string& dirPath, const DirEntry& entry) const {
    std::string path = dirPath + "/";
    AppendEscaped(entry.Name, path);
    return path;
  }

  // The path of the entry that Find gave (the root is "/").
  std::string PathOfFound(const DirEntry& entry) const {
    if (entry.Owner != Volume::kNoOwner)
      return entry.Owner == 0 ? "" : volume_->PathOf(entry.Owner);
    return "";
  }

  const Volume& Tree() const { return *volume_; }
  SectorSource& Source() { return source_; }
  const std::string& Prefix() const { return prefix_; }
  uint32_t Faults() const { return faults_; }

 private:
  DosServices& dos_;
  FilesOut& out_;
  uint8_t drive_;
  DriveSectorSource source_;
  std::unique_ptr<Volume> volume_;
  std::string prefix_;
  uint32_t faults_ = 0;
};

// The entries of directory dir, in directory order.
std::vector<DirEntry> EntriesOf(const Volume& volume, uint32_t dir, bool& walked) {
  std::vector<DirEntry> entries;
  walked = volume.ForEachEntry(dir, [&](const DirEntry& e) { entries.push_back(e); });
  return entries;
}

bool IsDirectory(const DirEntry& e) { return e.What == DirEntry::Kind::Dir; }

// A directory's entry that was removed: what it held is not recovered.
bool IsDeletedDirectory(const DirEntry& e) {
  return e.What == DirEntry::Kind::Deleted && (e.Attributes & 0x10) != 0;
}

// One level of a depth-first walk: a directory's entries, the next one to take, and its path.
struct Level {
  std::vector<DirEntry> Entries;
  size_t Next = 0;
  std::string Path;      // on the disk, escaped ("" for the root)
  std::string HostPath;  // --copy: the host directory
  bool Made = false;     // --copy: zonpel made the host directory (its time is set at the end)
  LocalTime Time;
  bool HasTime = false;
  NamesInDirectory Names{NameRules()};
};

ListRow RowOf(const Volume& volume, const DirEntry& e, const std::string& path) {
  ListRow row;
  switch (e.What) {
    case DirEntry::Kind::File:
      row.Kind = "file";
      break;
    case DirEntry::Kind::Dir:
      row.Kind = "dir";
      break;
    case DirEntry::Kind::Label:
      row.Kind = "label";
      break;
    case DirEntry::Kind::Deleted:
      row.Kind = "deleted";
      break;
  }
  row.HasSize = e.What == DirEntry::Kind::File ||
                (e.What == DirEntry::Kind::Deleted && (e.Attributes & 0x10) == 0);
  row.Size = e.Size;
  row.Date = e.Date;
  row.Time = e.Time;
  row.Attributes = e.Attributes;
  row.Path = path;
  if (e.What != DirEntry::Kind::Label) {
    const VolumeShape l = volume.Shape();
    size_t runs = 0;
    volume.ForEachDataRun(e, [&](uint32_t first, uint32_t count) {
      if (runs++ != 0) return;
      uint64_t from = volume.ClusterSector(first);
      uint64_t to = volume.ClusterSector(first + count - 1) + l.SectorsPerCluster - 1;
      row.HasRun = true;
      row.First = static_cast<uint32_t>(std::min<uint64_t>(from, UINT32_MAX));
      row.Last = static_cast<uint32_t>(std::min<uint64_t>(to, UINT32_MAX));
    });
    row.More = runs > 1;
  }
  return row;
}

}  // namespace

int RunList(DosServices& dos, FilesOut& out, Charset& charset, const FilesRequest& request) {
  OpenVolume open(dos, out, request.Drive);
  if (!open.Open(charset)) return 2;
  const Volume& volume = open.Tree();
  DirEntry top;
  top.What = DirEntry::Kind::Dir;
  top.Owner = Volume::kRoot;
  if (!request.Paths.empty() && !open.Find(request.Paths[0], top)) return 1;
  std::string line;
  auto write = [&](const DirEntry& e, const std::string& path) {
    line.clear();
    AppendListLine(RowOf(volume, e, path), line);
    out.Write(line);
  };
  if (!IsDirectory(top) || top.Owner == Volume::kNoOwner) {
    std::string shown = open.PathOfFound(top);
    if (shown.empty()) AppendEscaped(request.Paths[0], shown, true);
    write(top, shown);
    return open.Faults() != 0 ? 1 : 0;
  }
  std::vector<Level> levels(1);
  bool walked = false;
  levels[0].Entries = EntriesOf(volume, top.Owner, walked);
  levels[0].Path = open.PathOfFound(top);
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.Next == level.Entries.size()) {
      levels.pop_back();
      continue;
    }
    const DirEntry e = level.Entries[level.Next++];
    if (e.What == DirEntry::Kind::Deleted && !request.All) continue;
    const std::string path = open.PathIn(level.Path, e);
    write(e, path);
    if (IsDirectory(e) && e.Owner != Volume::kNoOwner) {
      Level next;
      next.Entries = EntriesOf(volume, e.Owner, walked);
      next.Path = path;
      if (walked) levels.push_back(std::move(next));
    }
  }
  return open.Faults() != 0 ? 1 : 0;
}

namespace {

// The copy of one request: the walk, the host files and the counts of the summary.
class Copier {
 public:
  Copier(OpenVolume& open, FilesOut& out, Charset& charset, HostFiles& host, NameEncoding names,
         const FilesRequest& request)
      : open_(open),
        volume_(open.Tree()),
        out_(out),
        charset_(charset),
        host_(host),
        encoding_(names),
        request_(request) {
    rules_.Windows = host.WindowsNames();
    rules_.FoldsCase = host.FoldsCase();
    buffer_.assign(kPieceBytes, 0);
  }

  // Copies the entry that a PATH named into the host folder. False when the copy must stop
  // (a write failed).
  bool CopyTop(const DirEntry& top, const std::string& path, NamesInDirectory& names);
  // Writes the file's bytes to standard output.
  bool ToStandardOutput(const DirEntry& e, const std::string& path);
  // Adds to the totals of the progress line what the entry holds.
  void Count(const DirEntry& top);
  void StartProgress() {
    progress_ = host_.ErrorsAtTerminal();
    started_ = host_.NowMs();
  }
  void EndProgress() { ClearProgress(); }
  // The summary line, when anything was not copied whole; the status.
  int Finish();

 private:
  // The host name of a disk name, said on standard error when it had to change.
  std::string HostName(const DirEntry& e, const std::string& path, NamesInDirectory& names);
  std::string Join(const std::string& dir, const std::string& name) const {
    if (dir.empty()) return name;
    return dir.back() == host_.Separator() ? dir + name : dir + host_.Separator() + name;
  }
  bool CopyFile(const DirEntry& e, const std::string& path, const std::string& hostPath);
  // Streams the entry's bytes to put; false when put failed.
  bool Stream(const DirEntry& e, const std::string& path,
              const std::function<bool(const uint8_t*, size_t)>& put);
  bool Directory(const DirEntry& e, const std::string& path, const std::string& hostPath,
                 Level& level);
  // A line on an entry that is not copied.
  void Skip(const FilesFault& fault) {
    ++skipped_;
    Say(fault);
  }
  void Say(const FilesFault& fault) {
    ClearProgress();
    out_.Error(open_.Prefix() + FilesFaultLine(fault));
  }
  // The fault code of path with the reason a host write failed.
  FilesFault Failed(FilesFaultCode code, const std::string& path, const HostResult& r) const {
    FilesFault f{code, path};
    f.Reason = HostReason(r.What, r.What == HostWrite::Exists || r.What == HostWrite::Full
                                      ? std::string()
                                      : host_.ErrorText(r.Error));
    return f;
  }
  // A path on the host as a line shows it, its controls escaped.
  static std::string Shown(const std::string& hostPath) {
    std::string shown;
    AppendEscaped(hostPath, shown, true);
    return shown;
  }
  void ShowProgress();
  void ClearProgress() {
    if (!shown_) return;
    std::string clear(shownWidth_ + 2, ' ');  // CR, blanks, CR
    clear.front() = clear.back() = '\r';
    out_.Progress(clear);
    shown_ = false;
  }

  OpenVolume& open_;
  const Volume& volume_;
  FilesOut& out_;
  Charset& charset_;
  HostFiles& host_;
  NameEncoding encoding_;
  const FilesRequest& request_;
  NameRules rules_;
  std::vector<uint8_t> buffer_;
  // Whole files and their bytes; the bytes of the file being written.
  uint64_t files_ = 0, bytes_ = 0, current_ = 0, totalFiles_ = 0, totalBytes_ = 0;
  uint64_t skipped_ = 0, filled_ = 0, renamed_ = 0;
  bool stopped_ = false;
  bool progress_ = false, shown_ = false;
  size_t shownWidth_ = 0;
  uint64_t started_ = 0, drawn_ = 0;
};

std::string Copier::HostName(const DirEntry& e, const std::string& path, NamesInDirectory& names) {
  std::string name = e.Name;
  // A deleted entry's lost first character.
  if (e.What == DirEntry::Kind::Deleted && !name.empty() && name[0] == '?') name[0] = '_';
  bool changed = false;
  std::string safe = SafeHostName(name, rules_, &changed);
  std::string taken = names.Take(safe);
  if (changed || taken != safe) {
    ++renamed_;
    FilesFault f{changed ? FilesFaultCode::RenamedUnsafe : FilesFaultCode::RenamedTaken, path};
    AppendEscaped(taken, f.Other);
    Say(f);
  }
  if (encoding_ == NameEncoding::ShiftJis) {
    std::string sjis;
    charset_.ToShiftJis(taken, sjis);
    return sjis;
  }
  return taken;
}

bool Copier::Stream(const DirEntry& e, const std::string& path,
                    const std::function<bool(const uint8_t*, size_t)>& put) {
  const VolumeShape l = volume_.Shape();
  const uint64_t sectorBytes = l.BytesPerSector;
  const uint32_t perPiece = static_cast<uint32_t>(kPieceBytes / sectorBytes);
  uint64_t left = e.Size, at = 0;
  bool ok = true, filledAny = false;
  current_ = 0;
  auto fillZeros = [&](uint64_t count) {
    std::fill(buffer_.begin(), buffer_.end(), uint8_t{0});
    while (ok && count > 0) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(count, buffer_.size()));
      ok = put(buffer_.data(), n);
      count -= n;
      left -= n;
      at += n;
    }
  };
  volume_.ForEachDataRun(e, [&](uint32_t first, uint32_t count) {
    uint64_t sector = volume_.ClusterSector(first);
    uint64_t sectors = uint64_t{count} * l.SectorsPerCluster;
    while (ok && left > 0 && sectors > 0) {
      uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(perPiece, sectors));
      n = static_cast<uint32_t>(std::min<uint64_t>(n, (left + sectorBytes - 1) / sectorBytes));
      SectorsRead r = sector + n - 1 > UINT32_MAX
                          ? SectorsRead{SectorStatus::PastEnd, 0, 0}
                          : open_.Source().Read(static_cast<uint32_t>(sector), n, buffer_.data(),
                                                buffer_.size());
      uint32_t good = r.Status == SectorStatus::Ok ? n : std::min(r.Whole, n);
      size_t bytes = static_cast<size_t>(std::min<uint64_t>(uint64_t{good} * sectorBytes, left));
      if (bytes > 0) {
        ok = put(buffer_.data(), bytes);
        left -= bytes;
        at += bytes;
        current_ += bytes;
      }
      if (good < n && ok && left > 0) {
        // The sector that failed is zeros in the file; the reads go on after it.
        const uint64_t from = at;
        const uint64_t size = std::min<uint64_t>(sectorBytes, left);
        fillZeros(size);
        current_ += size;
        filledAny = true;
        FilesFault f{FilesFaultCode::ZerosUnread, path};
        f.From = from;
        f.To = from + size - 1;
        f.Sector = static_cast<uint32_t>(sector + good);
        Say(f);
        ++good;
      }
      sector += good;
      sectors -= good;
    }
  });
  if (ok && left > 0) {
    // The chain ends before the size does (cut where it went wrong, or a bad cluster).
    const uint64_t from = at, size = left;
    fillZeros(left);
    current_ += size;
    filledAny = true;
    FilesFault f{FilesFaultCode::ZerosPastChain, path};
    f.From = from;
    f.To = from + size - 1;
    Say(f);
  }
  if (filledAny) ++filled_;
  return ok;
}

bool Copier::CopyFile(const DirEntry& e, const std::string& path, const std::string& hostPath) {
  if (IsDeletedDirectory(e)) {
    Skip({FilesFaultCode::DeletedDirectory, path});
    return true;
  }
  if (e.What == DirEntry::Kind::Deleted) {
    uint64_t clusters = volume_.ForEachDataRun(e, [](uint32_t, uint32_t) {});
    if (clusters == 0 && e.Size != 0) {
      Skip({FilesFaultCode::DeletedReused, path});
      return true;
    }
  }
  const std::string refusal = host_.Refusal(hostPath);
  if (!refusal.empty()) {
    Skip({FilesFaultCode::NotWrittenTo, path, Shown(hostPath), refusal});
    return true;
  }
  HostResult result;
  std::unique_ptr<NewHostFile> file = host_.Create(hostPath, result);
  if (!file) {
    if (result.What == HostWrite::Exists || result.What == HostWrite::Refused) {
      Skip(Failed(FilesFaultCode::HostSkipped, path, result));
      return true;
    }
    Say(Failed(FilesFaultCode::CannotWrite, path, result));
    return false;
  }
  HostResult failed;
  bool ok = Stream(e, path, [&](const uint8_t* bytes, size_t size) {
    HostResult r = file->Write(bytes, size);
    if (!r.Ok()) failed = r;
    ShowProgress();
    return r.Ok();
  });
  if (!ok) {
    Say(Failed(FilesFaultCode::CannotWriteStops, path, failed));
    return false;
  }
  LocalTime time;
  const bool dated = DosFileTime(e.Date, e.Time, time);
  HostResult committed = file->Commit(dated ? &time : nullptr, (e.Attributes & 0x01) != 0);
  if (committed.What == HostWrite::Exists) {
    Skip(Failed(FilesFaultCode::HostSkipped, path, committed));
    return true;
  }
  if (!committed.Ok()) {
    Say(Failed(FilesFaultCode::CannotWriteStops, path, committed));
    return false;
  }
  ++files_;
  bytes_ += current_;
  current_ = 0;
  ShowProgress();
  return true;
}

bool Copier::Directory(const DirEntry& e, const std::string& path, const std::string& hostPath,
                       Level& level) {
  level.Path = path;
  level.HostPath = hostPath;
  level.Names = NamesInDirectory(rules_);
  bool walked = false;
  level.Entries = EntriesOf(volume_, e.Owner, walked);
  level.HasTime = DosFileTime(e.Date, e.Time, level.Time);
  if (hostPath.empty() || hostPath == ".") return walked;
  const std::string refusal = host_.Refusal(hostPath);
  if (!refusal.empty()) {
    Skip({FilesFaultCode::NotWrittenTo, path, Shown(hostPath), refusal});
    return false;
  }
  HostResult made = host_.MakeDirectory(hostPath);
  if (made.What == HostWrite::Exists && host_.IsPlainDirectory(hostPath)) return walked;  // merged
  if (made.What == HostWrite::Exists && host_.IsDirectory(hostPath)) {
    // A link to a directory elsewhere: what went in would land outside the folder.
    Skip({FilesFaultCode::LinkToDirectory, path, Shown(hostPath)});
    return false;
  }
  if (!made.Ok()) {
    if (made.What == HostWrite::Exists) {
      Skip(Failed(FilesFaultCode::HostSkipped, path, made));
      return false;
    }
    Say(Failed(FilesFaultCode::CannotWrite, path, made));
    stopped_ = true;
    return false;
  }
  level.Made = true;
  return walked;
}

bool Copier::CopyTop(const DirEntry& top, const std::string& path, NamesInDirectory& names) {
  const std::string& folder = request_.Folder;
  if (!IsDirectory(top)) {
    if (top.What == DirEntry::Kind::Label) return true;
    if (!CopyFile(top, path, Join(folder, HostName(top, path, names)))) stopped_ = true;
    return !stopped_;
  }
  if (top.Owner == Volume::kNoOwner) return true;
  std::vector<Level> levels(1);
  // The root goes into the folder itself; any other directory into one of its name.
  const std::string hostTop =
      top.Owner == Volume::kRoot ? folder : Join(folder, HostName(top, path, names));
  if (!Directory(top, path, hostTop, levels[0])) return !stopped_;
  if (top.Owner == Volume::kRoot) levels[0].Path = "";
  while (!levels.empty() && !stopped_) {
    Level& level = levels.back();
    if (level.Next == level.Entries.size()) {
      if (level.Made && level.HasTime) host_.SetDirectoryTime(level.HostPath, level.Time);
      levels.pop_back();
      continue;
    }
    const DirEntry e = level.Entries[level.Next++];
    if (e.What == DirEntry::Kind::Label) continue;
    if (e.What == DirEntry::Kind::Deleted && !request_.All) continue;
    const std::string entryPath = open_.PathIn(level.Path, e);
    if (IsDeletedDirectory(e)) {
      Skip({FilesFaultCode::DeletedDirectory, entryPath});
      continue;
    }
    const std::string hostPath = Join(level.HostPath, HostName(e, entryPath, level.Names));
    if (IsDirectory(e)) {
      if (e.Owner == Volume::kNoOwner) continue;
      Level next;
      if (Directory(e, entryPath, hostPath, next)) {
        levels.push_back(std::move(next));
      } else if (next.Made && next.HasTime) {
        host_.SetDirectoryTime(next.HostPath, next.Time);
      }
      continue;
    }
    if (!CopyFile(e, entryPath, hostPath)) stopped_ = true;
  }
  return !stopped_;
}

bool Copier::ToStandardOutput(const DirEntry& e, const std::string& path) {
  HostResult failed;
  bool ok = Stream(e, path, [&](const uint8_t* bytes, size_t size) {
    HostResult r = host_.WriteStandardOutput(bytes, size);
    if (!r.Ok()) failed = r;
    return r.Ok();
  });
  if (!ok) {
    Say(Failed(FilesFaultCode::CannotWriteOutput, path, failed));
    stopped_ = true;
    return false;
  }
  ++files_;
  bytes_ += current_;
  current_ = 0;
  return true;
}

void Copier::Count(const DirEntry& top) {
  if (!IsDirectory(top)) {
    ++totalFiles_;
    totalBytes_ += top.Size;
    return;
  }
  if (top.Owner == Volume::kNoOwner) return;
  std::vector<uint32_t> dirs = {top.Owner};
  while (!dirs.empty()) {
    uint32_t dir = dirs.back();
    dirs.pop_back();
    volume_.ForEachEntry(dir, [&](const DirEntry& e) {
      if (e.What == DirEntry::Kind::Dir && e.Owner != Volume::kNoOwner) {
        dirs.push_back(e.Owner);
      } else if (e.What == DirEntry::Kind::File ||
                 (e.What == DirEntry::Kind::Deleted && request_.All)) {
        ++totalFiles_;
        totalBytes_ += e.Size;
      }
    });
  }
}

void Copier::ShowProgress() {
  if (!progress_) return;
  const uint64_t now = host_.NowMs();
  if (now - started_ < kProgressAfterMs || (shown_ && now - drawn_ < kProgressEveryMs)) return;
  drawn_ = now;
  std::string text = ProgressLine(files_, totalFiles_, bytes_ + current_, totalBytes_);
  // One column short of the terminal's width, so that "\r" goes back to the line's start.
  const int columns = host_.ErrorColumns();
  const size_t width = FitColumns(text, columns > 1 ? static_cast<size_t>(columns - 1) : 1);
  std::string line = "\r" + text;
  if (width < shownWidth_) line += std::string(shownWidth_ - width, ' ');
  shownWidth_ = std::max(shownWidth_, width);
  out_.Progress(line);
  shown_ = true;
}

int Copier::Finish() {
  ClearProgress();
  if (skipped_ != 0 || filled_ != 0 || renamed_ != 0 || stopped_) {
    out_.Error(open_.Prefix() +
               SummaryLine({files_, bytes_, skipped_, filled_, renamed_, stopped_}));
  }
  return skipped_ != 0 || filled_ != 0 || stopped_ || open_.Faults() != 0 ? 1 : 0;
}

}  // namespace

int RunCopy(DosServices& dos, FilesOut& out, Charset& charset, HostFiles& host, NameEncoding names,
            const FilesRequest& request) {
  OpenVolume open(dos, out, request.Drive);
  if (!open.Open(charset)) return 2;
  const bool toOutput = request.Folder == "-";
  if (toOutput && request.Paths.size() != 1) {
    out.Error(FilesFaultLine({FilesFaultCode::OutputOnePath}));
    return 2;
  }
  if (!toOutput) {
    std::string folder;  // as a line shows it
    AppendEscaped(request.Folder, folder, true);
    const std::string refusal = host.Refusal(request.Folder);
    if (!refusal.empty()) {
      out.Error(FilesFaultLine({FilesFaultCode::FolderRefused, "", folder, refusal}));
      return 2;
    }
    if (!host.IsDirectory(request.Folder)) {
      HostResult made = host.MakeDirectory(request.Folder);
      if (!made.Ok()) {
        out.Error(FilesFaultLine(made.What == HostWrite::Exists
                                     ? FilesFault{FilesFaultCode::FolderNotDirectory, "", folder}
                                     : FilesFault{FilesFaultCode::FolderRefused, "", folder,
                                                  host.ErrorText(made.Error)}));
        return 2;
      }
    }
  }
  Copier copier(open, out, charset, host, names, request);
  std::vector<DirEntry> tops;
  std::vector<std::string> paths;
  bool missing = false;
  for (const std::string& path : request.Paths) {
    DirEntry top;
    if (!open.Find(path, top)) {
      missing = true;
      continue;
    }
    std::string shown = top.Owner == Volume::kRoot ? "/" : open.PathOfFound(top);
    if (shown.empty()) AppendEscaped(path, shown, true);
    if (toOutput && (IsDirectory(top) || IsDeletedDirectory(top))) {
      out.Error(open.Prefix() + FilesFaultLine({FilesFaultCode::OutputIsDirectory, shown}));
      return 2;
    }
    // One entry named twice (/ONE.TXT /one.txt) is copied once, not once more as ONE~2.TXT.
    if (std::find(paths.begin(), paths.end(), shown) != paths.end()) continue;
    tops.push_back(top);
    paths.push_back(shown);
  }
  if (toOutput) {
    if (tops.empty()) return 1;
    copier.ToStandardOutput(tops[0], paths[0]);
    return copier.Finish();
  }
  // The totals of the progress line cost a second walk of the directories: only for a
  // terminal, where the line is drawn.
  if (host.ErrorsAtTerminal()) {
    for (const DirEntry& top : tops) copier.Count(top);
  }
  copier.StartProgress();
  NamesInDirectory folderNames(NameRules{host.WindowsNames(), host.FoldsCase()});
  for (size_t i = 0; i < tops.size(); ++i) {
    if (!copier.CopyTop(tops[i], paths[i], folderNames)) break;
  }
  int status = copier.Finish();
  return missing ? 1 : status;
}

}  // namespace zonpel
