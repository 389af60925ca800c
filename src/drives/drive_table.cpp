// The drive table: each drive letter's image opened read-only on first use through the
// host, its kind detected, the two disk services served over it, and every reason a user
// reads about a drive.
#include "drives/drive_table.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "archives/member_names.h"
#include "core/hex.h"
#include "images/boot_sector.h"
#include "images/d88_set.h"
#include "images/drive_settings.h"
#include "images/image_drive.h"
#include "images/image_look.h"
#include "images/pc98_images.h"
#include "images/read_ahead.h"
#include "text/error_line.h"
#include "text/failures.h"
#include "text/translate.h"

namespace zonpel {

namespace {

inline constexpr uint16_t kCap = 0xFFFF;
// The largest sector that a dump takes.
inline constexpr uint16_t kMaxDumpSector = 2048;
// A drive with more sectors is no sector list, and has one size throughout.
inline constexpr uint64_t kListed = 65536;
// The runs of sector sizes that --info shows at most.
inline constexpr size_t kRunsShown = 32;
// The members listed when an archive holds several and none is named.
inline constexpr size_t kMembersShown = 40;
uint16_t Capped(uint32_t n) { return n > kCap ? kCap : static_cast<uint16_t>(n); }

// The failure of a variable set to a value that is no number from low to high.
Failure BadNumber(const std::string& name, const char* value, uint32_t low, uint32_t high) {
  Failure f;
  f.Code = Fault::BadNumber;
  f.Variable = name;
  f.Value = value;
  f.Low = low;
  f.High = high;
  return f;
}

// Whether value ends in a blank or a tab (all blanks too).
bool EndsInBlank(const std::string& value) {
  return !value.empty() && (value.back() == ' ' || value.back() == '\t');
}

// How a failed sector read is named in a failure.
ReadFault FaultOf(const SectorRead& read) { return {read.Why, read.Error, read.Status}; }

std::string Variable(const char* prefix, uint8_t index) {
  return std::string(prefix) + static_cast<char>('A' + index);
}

// Why a drive does not exist, when it is found out before any sector is read.
enum class Problem : uint8_t {
  None,
  NotSet,      // ZONPEL_DRIVE_X is not set
  EmptyPath,   // ZONPEL_DRIVE_X is set to nothing
  BadSetting,  // its sector size is set but wrong
  CannotOpen,  // the host could not open it: Failure, Reason
  Directory,   // the path is a directory
  NotADisk,    // a FIFO, character device or socket
  Reported,    // already said when the image was opened (a setting, a stream, an archive)
};

}  // namespace

struct DriveTable::Drive {
  std::string Path;                       // empty: no drive (Why says which)
  bool Real = false;                      // the host's real drive: ZONPEL_DRIVE_X is not set
  uint32_t ForcedSectorSize = 0;          // 0: the image's own
  DriveChoice Choice;                     // partition and offset
  bool BadSetting = false;                // a partition or offset that is set but not valid
  std::string PartitionText, OffsetText;  // as set, for the reason of a bad one
  std::string Member;                     // empty: the archive's only file
  uint32_t Disk = 0;                      // of a D88 set; 0: unset (disk 1)
  bool Opened = false;
  // The image reads through the read-ahead, the read-ahead through the file: each is
  // destroyed before what it reads through.
  std::unique_ptr<ByteSource> Source;
  std::unique_ptr<ReadAheadByteSource> ReadAhead;
  std::unique_ptr<DiskImage> Image;
  ImageFile File;

  Problem Why = Problem::None;
  OpenFailure Failure = OpenFailure::None;
  int Error = 0;            // CannotOpen: the host's error number
  uint32_t SectorSize = 0;  // CannotOpen for BadSectorSize: the size the device reports
  zonpel::Failure Setting;  // BadSetting: the setting that is wrong, as a failure
  // Sector 0 as the drive space found it, and the last read that failed.
  bool BootRead = false;
  SectorRead Boot;
  SectorRead LastFailure;
  // What --info shows of how it was opened: the levels of an archive, a pipe copied, the
  // disk of a D88 set.
  std::vector<std::string> Layers;
  bool Piped = false;
  uint32_t SetDisk = 0, SetDisks = 0;
};

DriveTable::DriveTable(std::unique_ptr<DriveHost> host, const EnvironmentLookup& lookup,
                       uint64_t copyLimit)
    : host_(std::move(host)), copyLimit_(copyLimit) {
  for (int i = 0; i < kDriveLetters; ++i) {
    const uint8_t index = static_cast<uint8_t>(i);
    const char letter = static_cast<char>('A' + i);
    drives_[i] = std::make_unique<Drive>();
    Drive& d = *drives_[i];
    const char* path = lookup(Variable("ZONPEL_DRIVE_", index).c_str());
    if (path == nullptr) {
      d.Path = host_->RealDrive(letter);
      d.Real = !d.Path.empty();
      if (!d.Real) d.Why = Problem::NotSet;
    } else if (*path == '\0') {
      d.Why = Problem::EmptyPath;
    } else {
      d.Path = path;
    }
    const std::string sizeName = Variable("ZONPEL_SECTOR_SIZE_", index);
    const char* sizeText = lookup(sizeName.c_str());
    Setting size = ReadSetting(sizeText, 1, 65535);
    d.ForcedSectorSize = size.Value;
    if (size.Bad && d.Why == Problem::None) {
      d.Why = Problem::BadSetting;
      d.Setting = BadNumber(sizeName, sizeText, 1, 65535);
    }
    const std::string diskName = Variable("ZONPEL_DISK_", index);
    const char* diskText = lookup(diskName.c_str());
    Setting disk = ReadSetting(diskText, 1, 65535);
    d.Disk = disk.Value;
    if (disk.Bad && d.Why == Problem::None) {
      d.Why = Problem::BadSetting;
      d.Setting = BadNumber(diskName, diskText, 1, 65535);
    }
    // A partition or offset that is set but wrong makes no drive: a user who asked for
    // partition 5 must never be shown partition 1.
    const char* partition = lookup(Variable("ZONPEL_PARTITION_", index).c_str());
    if (partition != nullptr && *partition != '\0') {
      d.PartitionText = partition;
      Setting number = ReadSetting(partition, 1, kMaxPartitionNumber);
      d.Choice.Partition = static_cast<int>(number.Value);
      if (number.Bad) d.BadSetting = true;
    }
    const char* offset = lookup(Variable("ZONPEL_OFFSET_", index).c_str());
    if (offset != nullptr && *offset != '\0') {
      d.OffsetText = offset;
      d.Choice.HasOffset = true;
      if (!ParseOffset(offset, d.Choice.Offset)) d.BadSetting = true;
    }
    // An offset takes the file as a raw disk with no partition table: a partition asked
    // for beside it would be silently dropped.
    if (!d.PartitionText.empty() && !d.OffsetText.empty()) d.BadSetting = true;
    const char* member = lookup(Variable("ZONPEL_MEMBER_", index).c_str());
    if (member != nullptr) d.Member = member;
  }
  // "C" or "C:", either case; anything else leaves A.
  const char* current = lookup("ZONPEL_CURRENT_DRIVE");
  // An empty value ends at its first byte; nothing after it may be looked at.
  if (current != nullptr && current[0] != '\0' &&
      (current[1] == '\0' || (current[1] == ':' && current[2] == '\0'))) {
    char c = current[0];
    if (c >= 'A' && c <= 'Z') current_ = static_cast<uint8_t>(c - 'A');
    if (c >= 'a' && c <= 'z') current_ = static_cast<uint8_t>(c - 'a');
  }
}

DriveTable::~DriveTable() = default;

int DriveTable::AbsoluteDiskRead(uint8_t drive, uint16_t first, uint16_t count, uint8_t* buffer,
                                 size_t bufferSize) {
  Drive* d = Open(drive);
  if (d == nullptr) return 1;
  bool ok = ReadDriveSectors(*d->Image, d->ForcedSectorSize, first, count, buffer, bufferSize,
                             &d->LastFailure);
  return ok ? 0 : 1;
}

SectorsRead DriveTable::ReadSectors(uint8_t drive, uint32_t first, uint32_t count, uint8_t* buffer,
                                    size_t bufferSize) {
  Drive* d = Open(drive);
  if (d == nullptr) return {};
  SectorsRead result{SectorStatus::Ok, 0};
  for (uint32_t i = 0; i < count; ++i) {
    SectorRead read = d->Image->ReadSector(
        first + i, d->ForcedSectorSize, buffer + result.Delivered, bufferSize - result.Delivered);
    result.Delivered += read.Delivered;
    if (!read.Ok) {
      d->LastFailure = read;
      result.Whole = i;
      result.FailedSize =
          d->ForcedSectorSize != 0 ? d->ForcedSectorSize : d->Image->SectorSize(first + i);
      result.Reason = static_cast<uint32_t>(read.Why) | uint32_t{read.Status} << 8 |
                      static_cast<uint32_t>(read.Error) << 16;
      result.Status =
          read.Why == ReadFailure::PastEnd ? SectorStatus::PastEnd : SectorStatus::Failed;
      break;
    }
  }
  if (result.Status == SectorStatus::Ok) result.Whole = count;
  return result;
}

DriveSpace DriveTable::QueryDriveSpace(uint8_t driveNumber) {
  constexpr DriveSpace kNone = {kNoSuchDrive, 0, 0, 0};
  uint8_t index = driveNumber == 0 ? current_ : static_cast<uint8_t>(driveNumber - 1);
  queried_ = index;
  Drive* d = Open(index);
  if (d == nullptr) return kNone;
  // Sector 0 is read as a read of the drive delivers it, so a drive whose first sector
  // fails is refused here as DOS refuses an unreadable one.
  BootSector boot;
  d->BootRead = true;
  if (!ReadDriveBootSector(*d->Image, d->ForcedSectorSize, boot, &d->Boot)) return kNone;
  // Free clusters: nothing reads them, and counting them would walk the whole FAT before
  // the first line (thousands of reads on a large FAT32 volume).
  return {boot.SectorsPerCluster, 0, boot.BytesPerSector, Capped(DataClusters(boot))};
}

bool DriveTable::IsDriveImage(const char* path) {
  FileFacts target = host_->Facts(path);
  if (target.Kind == FileKind::Missing) return false;  // a file yet to be made
  return DriveOfFile(target) >= 0;
}

bool DriveTable::NamesFile(const char* word) {
  FileKind kind = host_->Facts(word).Kind;
  return kind != FileKind::Missing && kind != FileKind::Directory;
}

bool DriveTable::NamesDirectory(const char* word) {
  return host_->Facts(word).Kind == FileKind::Directory;
}

int DriveTable::DriveOfFile(const FileFacts& target, int* unknown) {
  if (unknown != nullptr) *unknown = -1;
  for (int i = 0; i < kDriveLetters; ++i) {
    const Drive& d = *drives_[i];
    if (d.Path.empty()) continue;
    FileFacts image = host_->Facts(d.Path);
    if (image.Kind == FileKind::Missing) continue;
    if (image.SameFile(target)) return i;
    if (target.Kind == FileKind::BlockDevice) {
      if (image.Kind == FileKind::BlockDevice && image.DeviceNumber != 0 &&
          image.DeviceNumber == target.DeviceNumber) {
        return i;
      }
      continue;
    }
    if (target.Kind != FileKind::Regular) continue;
    // A loop device reads a file, a file system lies in an image: writing that file
    // empties the drive just as well.
    Behind behind = host_->IsBehind(image, target);
    if (behind == Behind::Yes) return i;
    if (behind == Behind::Unknown && unknown != nullptr && *unknown < 0) *unknown = i;
  }
  return -1;
}

std::string DriveTable::OutputFileRefusal(const FileFacts& file, FileWriter writer) {
  if (file.Kind == FileKind::BlockDevice) {
    return Piece(N_("a block device, and zonpel never writes onto a disk"));
  }
  int unknown = -1;
  int drive = DriveOfFile(file, &unknown);
  if (drive >= 0) {
    const char letter[2] = {static_cast<char>('A' + drive), '\0'};
    switch (writer) {
      case FileWriter::Copy:
        return Piece(N_("the image of drive {0}:, which the copy would overwrite"),
                     {Arg::Own(letter)});
      case FileWriter::Raw:
        return Piece(N_("the image of drive {0}:, which the plain image would overwrite"),
                     {Arg::Own(letter)});
      case FileWriter::Dump:
        break;
    }
    return Piece(N_("the image of drive {0}:, which the dump would destroy"), {Arg::Own(letter)});
  }
  // A file yet to be made, or an empty one, holds nothing a drive could read.
  if (unknown >= 0 && file.Size > 0) {
    const char letter[2] = {static_cast<char>('A' + unknown), '\0'};
    return Piece(N_("it is not empty, and zonpel cannot work out what drive {0}:'s block "
                    "device reads (is /sys mounted?)"),
                 {Arg::Own(letter)});
  }
  return "";
}

std::string DriveTable::PathRefusal(const char* path, FileWriter writer) {
  FileFacts file = host_->Facts(path);
  if (file.Kind == FileKind::Missing) return "";
  return OutputFileRefusal(file, writer);
}

ErrorWords DriveTable::HostWords() const {
  return [this](int error) { return host_->ErrorText(error); };
}

void DriveTable::ExplainRefusal(uint8_t drive, Refusal why, uint16_t bytesPerSector) {
  // In normal mode the refusal comes from the drive space, which may have reported the
  // current drive for drive number 0.
  uint8_t index =
      why == Refusal::NothingRead || queried_ < 0 ? drive : static_cast<uint8_t>(queried_);
  ErrorLine line(reasons_);
  line.Drive(index).Text(" ");
  const Drive* d = index < kDriveLetters ? drives_[index].get() : nullptr;
  if (d != nullptr && d->Why == Problem::Reported && why != Refusal::SectorTooLarge) return;
  if (why != Refusal::SectorTooLarge && why != Refusal::NoSectorSize &&
      (d == nullptr || d->Why != Problem::None)) {
    SayProblem(line, index);
    line.Send();
    return;
  }
  SayFailure(line, RefusalOf(d, why, bytesPerSector), HostWords());
  line.Send();
}

Failure DriveTable::RefusalOf(const Drive* d, Refusal why, uint16_t bytesPerSector) const {
  Failure f;
  if (why == Refusal::SectorTooLarge) {
    f.Code = Fault::SectorTooLarge;
    f.Number = bytesPerSector;
  } else if (why == Refusal::NoSectorSize) {
    f.Code = Fault::NoSectorSize;
  } else if (why == Refusal::NothingRead) {
    f.Code = Fault::NothingRead;
    f.Path = d->Path;
    f.Read = FaultOf(d->LastFailure);
  } else if (d->BootRead && !d->Boot.Ok) {
    f.Code = Fault::BootUnreadable;
    f.Path = d->Path;
    f.Read = FaultOf(d->Boot);
  } else {
    f.Code = !d->Image->IsPartition()   ? Fault::NoFatBoot
             : d->Choice.Partition != 0 ? Fault::NoFatBootPartition
                                        : Fault::NoFatBootFirst;
    f.Number = static_cast<uint32_t>(d->Choice.Partition);
    f.Path = d->Path;
    f.Look = d->Image->Kind() == ImageKind::Raw ? LookOfImage(d->File)
             : d->Image->IsPartition()          ? ImageLook::Unknown
                                                : LookOfHardDisk(d->File, d->Image->Kind());
  }
  return f;
}

namespace {

// A sentence of --info's values, worded as zonpel's own text in UTF-8 (escaped only where it
// is shown, so every argument is zonpel's own or a number).
std::string Worded(const char* sentence, std::initializer_list<Arg> args = {}) {
  ErrorLine line = ErrorLine(OwnEncoding::Utf8).Blank();
  line.Say(sentence, args);
  return std::string(line.View());
}

}  // namespace

bool DriveTable::DescribeDrive(uint8_t drive, DriveReport& report) {
  Drive* d = Open(drive);
  if (d == nullptr) return false;
  DiskImage& image = *d->Image;
  auto add = [&report](std::string name, std::string value) {
    report.Lines.push_back({std::move(name), std::move(value)});
  };
  add("drive", std::string(1, static_cast<char>('A' + drive)) + ":");
  add(d->Real ? "device" : "file", d->Path);
  if (d->Piped) add("layer", Worded(N_("a pipe, copied whole")));
  for (const std::string& layer : d->Layers) add("layer", layer);
  if (d->File.BlockDevice) {
    add("block device",
        Worded(N_("logical blocks of {0} bytes"), {Arg::Number(d->File.LogicalBlockSize)}));
  }
  if (d->SetDisks != 0) {
    add("d88 disk", Worded(N_("{0} of {1}"), {Arg::Number(d->SetDisk), Arg::Number(d->SetDisks)}));
  }
  if (d->Choice.HasOffset) add("offset", std::to_string(d->Choice.Offset));
  add("container", ImageKindName(image.Kind()));
  for (const ImageNote& note : image.Notes()) {
    std::string value = note.ShiftJis ? Utf8Spelling(note.Value) : note.Value;
    if (note.Track) {
      report.Tracks.push_back({note.Name, std::move(value)});
    } else {
      add(note.Name, std::move(value));
    }
  }
  report.Sectors = image.SectorCount(d->ForcedSectorSize);
  report.PlainSectors = image.PlainSectorCount(d->ForcedSectorSize);
  add("sectors", std::to_string(report.Sectors));
  if (report.PlainSectors != report.Sectors) {
    add("plain image", Worded(N_("{0} sectors"), {Arg::Number(report.PlainSectors)}));
  }
  SizeLines(drive, *d, report);
  // Why a dump refuses it, worded as the dump's refusal is.
  BootSector boot;
  const bool booted = ReadDriveBootSector(image, d->ForcedSectorSize, boot, &d->Boot);
  d->BootRead = true;
  queried_ = drive;
  if (!booted || boot.BytesPerSector > kMaxDumpSector) {
    ErrorLine line = ErrorLine(OwnEncoding::Utf8).Blank();
    SayFailure(
        line,
        RefusalOf(d, booted ? Refusal::SectorTooLarge : Refusal::NoSuchDrive, boot.BytesPerSector),
        HostWords());
    report.Refusal = std::string(line.View());
  }
  return true;
}

void DriveTable::SizeLines(uint8_t index, const Drive& d, DriveReport& report) const {
  auto hex = [](uint64_t n) { return HexText(static_cast<uint32_t>(n), 4); };
  if (report.Sectors == 0) return;
  if (d.ForcedSectorSize != 0) {
    const std::string variable = Variable("ZONPEL_SECTOR_SIZE_", index);
    report.Lines.push_back(
        {"sector size", Worded(N_("{0}, set by {1}"),
                               {Arg::Number(d.ForcedSectorSize), Arg::Own(variable.c_str())})});
    return;
  }
  // Only a sector list has sectors of several sizes, and it holds at most kListed.
  const uint64_t listed = report.Sectors > kListed ? 1 : report.Sectors;
  std::string runs;
  size_t shown = 0;
  for (uint64_t first = 0; first < listed && shown < kRunsShown;) {
    const uint32_t size = d.Image->SectorSize(static_cast<uint32_t>(first));
    uint64_t last = first;
    while (last + 1 < listed && d.Image->SectorSize(static_cast<uint32_t>(last + 1)) == size) {
      ++last;
    }
    if (listed == 1) last = report.Sectors - 1;
    if (!runs.empty()) runs += ", ";
    runs += std::to_string(size) + " (" + hex(first);
    if (last != first) {
      runs += '-';
      runs += hex(last);
    }
    runs += ")";
    ++shown;
    first = last + 1;
    if (shown == kRunsShown && first < listed) runs += ", ...";
  }
  report.Lines.push_back({shown == 1 ? "sector size" : "sector sizes", runs});
}

void DriveTable::ExplainEndOfDump(uint8_t drive, uint16_t sector) {
  // A drive word that is no letter names no drive: the command line's hint has said so.
  if (drive >= kDriveLetters || drives_[drive]->Why == Problem::Reported) return;
  ErrorLine line(reasons_);
  Failure f;
  f.Code = drives_[drive]->Why != Problem::None ? Fault::DumpStopsNoDrive : Fault::DumpStops;
  f.Sector = sector;
  f.Read = FaultOf(drives_[drive]->LastFailure);
  SayFailure(line.Drive(drive).Text(" "), f, HostWords());
  line.Send();
}

void DriveTable::ExplainZeroedSectors(uint8_t drive, uint32_t sector, uint32_t count,
                                      uint32_t reason) {
  if (drive >= kDriveLetters || count == 0) return;
  ErrorLine line(reasons_);
  Failure f;
  f.Code = count == 1 ? Fault::SectorZeroed : Fault::SectorsZeroed;
  f.Sector = sector;
  f.Number = sector + (count - 1);
  f.Read.Why = static_cast<ReadFailure>(reason & 0xFF);
  f.Read.Status = static_cast<uint8_t>(reason >> 8);
  f.Read.Error = static_cast<int>(reason >> 16);
  SayFailure(line.Drive(drive).Text(" "), f, HostWords());
  line.Send();
}

Failure DriveTable::ProblemOf(uint8_t index) const {
  Failure f;
  if (index >= kDriveLetters) {
    f.Code = Fault::NoDriveLetter;
    return f;
  }
  const Drive& d = *drives_[index];
  f.Variable = Variable("ZONPEL_DRIVE_", index);
  f.Path = d.Path;
  switch (d.Why) {
    case Problem::NotSet:
      f.Code = Fault::DriveNotSet;
      break;
    case Problem::EmptyPath:
      f.Code = Fault::DriveEmpty;
      break;
    case Problem::BadSetting:
      return d.Setting;
    case Problem::CannotOpen:
      // The real drive is zonpel's own guess: the variable is what the user can set.
      f.Code = d.Real && d.Failure == OpenFailure::NotFound       ? Fault::RealDriveMissing
               : d.Failure == OpenFailure::NotReady               ? Fault::NotReady
               : d.Failure == OpenFailure::BadSectorSize          ? Fault::BadSectorSize
               : d.Real && d.Failure == OpenFailure::AccessDenied ? Fault::CannotOpenReal
                                                                  : Fault::CannotOpen;
      f.Number = d.SectorSize;
      f.Error = d.Error;
      break;
    case Problem::Directory:
      f.Code = Fault::Directory;
      break;
    case Problem::NotADisk:
      f.Code = Fault::NotADisk;
      break;
    case Problem::None:
    case Problem::Reported:
      break;
  }
  return f;
}

void DriveTable::SayProblem(ErrorLine& line, uint8_t index) const {
  const Failure f = ProblemOf(index);
  SayFailure(line, f, HostWords());
  if (f.Code == Fault::BadNumber) SayTrailingBlank(line, f.Variable, f.Value);
}

DriveTable::Drive* DriveTable::Open(uint8_t index) {
  if (index >= kDriveLetters) return nullptr;
  Drive& d = *drives_[index];
  if (!d.Opened) {
    d.Opened = true;
    if (d.Why == Problem::None) OpenImage(index, d);
  }
  return d.Image ? &d : nullptr;
}

void DriveTable::OpenImage(uint8_t index, Drive& d) {
  if (d.BadSetting) {
    ReportSetting(index, d);
    d.Why = Problem::Reported;
    return;
  }
  OpenedFile file = host_->Open(d.Path);
  if (file.Facts.Kind == FileKind::Directory) {
    d.Why = Problem::Directory;
    return;
  }
  if (file.Facts.Kind == FileKind::CharacterDevice || file.Facts.Kind == FileKind::Other) {
    // A character device or socket holds no sectors.
    d.Why = Problem::NotADisk;
    return;
  }
  if (!file.Source) {
    d.Why = Problem::CannotOpen;
    d.Failure = file.Failure;
    d.Error = file.Error;
    d.SectorSize = file.SectorSize;
    return;
  }
  if (file.Facts.Kind == FileKind::Fifo) {
    d.Piped = true;
    file = host_->CopyStream(d.Path, file, copyLimit_);
    if (!file.Source) {
      Report(index, d, file.Reason);
      d.Why = Problem::Reported;
      return;
    }
  }
  if (file.Facts.Kind == FileKind::Regular && !UnpackImage(index, d, file)) {
    d.Why = Problem::Reported;
    return;
  }
  if (file.Facts.Kind != FileKind::Regular && file.Facts.Kind != FileKind::BlockDevice) {
    d.Why = Problem::NotADisk;
    return;
  }
  d.Source = std::move(file.Source);
  d.ReadAhead = std::make_unique<ReadAheadByteSource>(*d.Source);
  d.File.Source = d.ReadAhead.get();
  d.File.BlockDevice = file.Facts.Kind == FileKind::BlockDevice;
  d.File.LogicalBlockSize = file.LogicalBlockSize;
  if (!OpenSetDisk(index, d)) d.Image = OpenDiskImage(d.File, d.Choice);
  if (!d.Image && d.Why != Problem::Reported) {
    d.Why = Problem::Reported;
    uint64_t size = d.Source->Size();
    d.ReadAhead.reset();
    d.Source.reset();
    if (d.Choice.HasOffset) {
      ErrorLine(reasons_)
          .Drive(index)
          .Text(" ")
          .Path(d.Path.c_str())
          .Text(": ")
          .Say(N_("offset {0} is at or past the end of the image ({1} bytes)"),
               {Arg::Number(d.Choice.Offset), Arg::Number(size)})
          .Send();
    } else if (d.Choice.Partition != 0) {
      ErrorLine(reasons_)
          .Drive(index)
          .Text(" ")
          .Path(d.Path.c_str())
          .Text(": ")
          .Say(N_("partition {0} does not exist"),
               {Arg::Number(static_cast<uint32_t>(d.Choice.Partition))})
          .Send();
    }
  }
}

bool DriveTable::OpenSetDisk(uint8_t index, Drive& d) {
  // An offset takes the file as a raw disk: no container is looked for.
  if (d.Choice.HasOffset) return false;
  const std::string variable = Variable("ZONPEL_DISK_", index);
  // A file that is another container as it stands (an HDI whose cylinders field falls where
  // a D88 keeps its size) is that, one disk, and no set of D88 disks.
  const bool other = IsContainerImage(d.File) && !MakeD88Image(d.File);
  const D88Set set = other ? D88Set{} : FindD88Set(d.File);
  auto refuse = [&](ErrorLine& line) {
    line.Send();
    d.Why = Problem::Reported;
    d.Image.reset();
    d.ReadAhead.reset();
    d.Source.reset();
    return true;
  };
  ErrorLine line(reasons_);
  line.Drive(index).Text(" ").Path(d.Path.c_str()).Text(": ");
  const Arg name = Arg::Own(variable.c_str());
  if (set.What == D88SetKind::NotASet) {
    if (d.Disk <= 1) return false;
    line.Say(N_("the image holds one disk, and {0}={1} names none"), {name, Arg::Number(d.Disk)});
    return refuse(line);
  }
  if (set.What == D88SetKind::Damaged) {
    const Arg bad = Arg::Number(set.BadDisk);
    const Arg end =
        Arg::Number(set.Disks.empty() ? 0 : set.Disks.back().Offset + set.Disks.back().Size);
    line.Say(set.Damage == D88Damage::CutShort
                 ? N_("a D88 file of several disks that is damaged: disk {0} is cut short by the "
                      "end of the file (the disks before it end at byte {1})")
                 : N_("a D88 file of several disks that is damaged: disk {0} starts with no "
                      "valid D88 header (the disks before it end at byte {1})"),
             {bad, end});
    return refuse(line);
  }
  const size_t count = set.Disks.size();
  if (d.Disk > count) {
    line.Say(N_("the image holds {0} disks, and {1}={2} names none of them"),
             {Arg::Number(count), name, Arg::Number(d.Disk)});
    return refuse(line);
  }
  if (d.Choice.Partition != 0) {
    // A floppy has no partition table, so a partition asked of it is not there.
    line.Say(N_("partition {0} does not exist"),
             {Arg::Number(static_cast<uint32_t>(d.Choice.Partition))});
    return refuse(line);
  }
  const uint32_t chosen = d.Disk == 0 ? 1 : d.Disk;
  d.Image = OpenD88SetDisk(d.File, set.Disks[chosen - 1]);
  d.SetDisk = chosen;
  d.SetDisks = static_cast<uint32_t>(count);
  if (!d.Image) {
    line.Say(N_("disk {0} cannot be read"), {Arg::Number(chosen)});
    return refuse(line);
  }
  if (d.Disk == 0) {
    // Unasked, the user hears that the file holds more than the disk read.
    ErrorLine disks = line.Blank();  // 1 "NAME", 2 "NAME"...
    for (size_t i = 0; i < count; ++i) {
      disks.Text(i == 0 ? "" : ", ").Number(i + 1).Text(" \"");
      disks.Path(Utf8Spelling(set.Disks[i].Name).c_str()).Text("\"");
    }
    const std::string list(disks.View());
    line.Say(N_("a D88 file of {0} disks ({1}); disk 1 is read, {2}=N picks another"),
             {Arg::Number(count), Arg::Own(list.c_str()), name});
    line.Send();
  }
  return true;
}

bool DriveTable::UnpackImage(uint8_t index, Drive& d, OpenedFile& file) {
  const std::string variable = Variable("ZONPEL_MEMBER_", index);
  ArchiveRequest request;
  request.Member = d.Member.empty() ? nullptr : d.Member.c_str();
  request.MemberVariable = variable.c_str();
  request.Limit = copyLimit_;
  ArchiveResult unpacked = UnpackArchive(*file.Source, request, *host_);
  if (unpacked.What == Unpacked::NotPacked) return true;
  file.Source.reset();
  if (unpacked.What == Unpacked::Copied) {
    d.Layers = std::move(unpacked.Layers);
    file.Source = std::move(unpacked.Image);
    file.Facts = FileFacts();
    file.Facts.Kind = FileKind::Regular;
    file.LogicalBlockSize = 0;
    return true;
  }
  Report(index, d, unpacked.Reason);
  const std::vector<std::string>& members = unpacked.Members;
  for (size_t i = 0; i < members.size() && i < kMembersShown; ++i) {
    ErrorLine(reasons_).Drive(index).Text("   ").Path(members[i].c_str()).Send();
  }
  if (members.size() > kMembersShown) {
    ErrorLine(reasons_)
        .Drive(index)
        .Say(N_("   and {0} more"), {Arg::Number(members.size() - kMembersShown)})
        .Send();
  }
  // A member name that cmd ended with a blank matches no member, and the blank is unseen.
  if (EndsInBlank(d.Member)) {
    ErrorLine line(reasons_);
    line.Drive(index).Text(" ").Text(variable.c_str()).Text("=").Path(d.Member.c_str());
    line.Text(":");
    SayTrailingBlank(line, variable, d.Member, false);
    line.Send();
  }
  return false;
}

void DriveTable::ReportSetting(uint8_t index, const Drive& d) const {
  ErrorLine line(reasons_);
  line.Drive(index);
  const std::string partition = Variable("ZONPEL_PARTITION_", index);
  const std::string offset = Variable("ZONPEL_OFFSET_", index);
  if (!d.PartitionText.empty() && d.Choice.Partition == 0) {
    line.Say(N_(" {0}={1}: not a partition number from 1 to {2}"),
             {Arg::Own(partition.c_str()), Arg::Shown(d.PartitionText.c_str()),
              Arg::Number(kMaxPartitionNumber)});
    SayTrailingBlank(line, partition, d.PartitionText);
  } else if (!d.PartitionText.empty() && !d.OffsetText.empty()) {
    line.Say(N_(" {0} and {1} are both set: an offset takes the file from there on as a raw "
                "disk, with no partition table; set one of them"),
             {Arg::Own(partition.c_str()), Arg::Own(offset.c_str())});
  } else {
    line.Say(N_(" {0}={1}: not a byte offset in decimal digits"),
             {Arg::Own(offset.c_str()), Arg::Shown(d.OffsetText.c_str())});
    SayTrailingBlank(line, offset, d.OffsetText);
  }
  line.Send();
}

void DriveTable::SayTrailingBlank(ErrorLine& line, const std::string& name,
                                  const std::string& value, bool aside) const {
  // cmd's "set NAME=5 && zonpel ..." stores "5 ": the blank is what is wrong, and unseen.
  if (!EndsInBlank(value)) return;
  const size_t end = value.find_last_not_of(" \t");
  const std::string way =
      end == std::string::npos ? "" : host_->SettingWithoutBlank(name, value.substr(0, end + 1));
  const Arg shown = Arg::Shown(way.c_str());
  if (aside) {
    line.Say(
        way.empty() ? N_(" (the value ends in a blank)") : N_(" (the value ends in a blank; {0})"),
        {shown});
  } else {
    line.Say(way.empty() ? N_(" the value ends in a blank") : N_(" the value ends in a blank; {0}"),
             {shown});
  }
}

void DriveTable::Report(uint8_t index, const Drive& d, const std::string& reason) const {
  ErrorLine(reasons_)
      .Drive(index)
      .Text(" ")
      .Path(d.Path.c_str())
      .Text(": ")
      .Path(reason.c_str())
      .Send();
}

}  // namespace zonpel
