// The host's drives: each drive letter's image opened read-only on first use, its kind
// detected, and the two disk services served over it.
#include "host/drives.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/block_devices.h"
#include "host/error_line.h"
#include "host/file_byte_source.h"
#include "host/temp_copy.h"
#include "host/unpack.h"
#include "images/boot_sector.h"
#include "images/drive_settings.h"
#include "images/image_drive.h"
#include "images/image_kinds.h"
#include "images/image_look.h"
#include "images/pc98_images.h"
#include "images/read_ahead.h"

namespace zonpel {

namespace {

inline constexpr int kDriveLetters = 26;
inline constexpr uint16_t kCap = 0xFFFF;
// The members listed when an archive holds several and none is named.
inline constexpr size_t kMembersShown = 40;

// A decimal number up to high, or high when text is anything else.
uint64_t ParseLimit(const char* text, uint64_t high) {
  if (text == nullptr || *text == '\0') return high;
  uint64_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return high;
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    if (value > high) return high;
  }
  return value;
}

uint16_t Capped(uint32_t n) { return n > kCap ? kCap : static_cast<uint16_t>(n); }

// Why a drive does not exist, when it is found out before any sector is read.
enum class Problem : uint8_t {
  None,
  NotSet,      // ZONPEL_DRIVE_X is not set
  EmptyPath,   // ZONPEL_DRIVE_X is set to nothing
  BadSetting,  // its sector size is set but wrong
  CannotOpen,  // open (or asking the device its size) failed: Error
  Directory,   // the path is a directory
  NotADisk,    // a FIFO, character device or socket
  Reported,    // already said when the image was opened (a setting, a stream, an archive)
};

struct Drive {
  std::string Path;                       // empty: no drive (Why says which)
  uint32_t ForcedSectorSize = 0;          // 0: the image's own
  DriveChoice Choice;                     // partition and offset
  bool BadSetting = false;                // a partition or offset that is set but not valid
  std::string PartitionText, OffsetText;  // as set, for the reason of a bad one
  std::string Member;                     // empty: the archive's only file
  bool Opened = false;
  // The image reads through the read-ahead, the read-ahead through the file: each is
  // destroyed before what it reads through.
  std::unique_ptr<FileByteSource> Source;
  std::unique_ptr<ReadAheadByteSource> ReadAhead;
  std::unique_ptr<DiskImage> Image;
  ImageFile File;

  Problem Why = Problem::None;
  int Error = 0;
  std::string BadName, BadValue;  // the setting that is wrong
  uint32_t BadLow = 0, BadHigh = 0;
  // Sector 0 as the drive space found it, and the last read that failed.
  bool BootRead = false;
  SectorRead Boot;
  SectorRead LastFailure;
};

// Why a read failed, as its line says it.
void SayReadFailure(ErrorLine& line, const SectorRead& read) {
  if (read.Why == ReadFailure::DeviceError) {
    line.Reason(read.Error);
  } else if (read.Why == ReadFailure::BadStatus) {
    line.Text("the image stores controller status 0x").Hex(read.Status, 2).Text(" for it");
  } else {
    line.Text(ReadFailureText(read.Why));
  }
}

class ImageDrives : public HostDrives {
 public:
  explicit ImageDrives(const EnvironmentLookup& lookup) {
    for (int i = 0; i < kDriveLetters; ++i) {
      char letter = static_cast<char>('A' + i);
      const char* path = lookup((std::string("ZONPEL_DRIVE_") + letter).c_str());
      Drive& d = drives_[i];
      if (path == nullptr) {
        d.Why = Problem::NotSet;
      } else if (*path == '\0') {
        d.Why = Problem::EmptyPath;
      } else {
        d.Path = path;
      }
      d.ForcedSectorSize = Take(d, lookup, "ZONPEL_SECTOR_SIZE_", letter, 1, 65535);
      // A partition or offset that is set but wrong makes no drive: a user who asked for
      // partition 5 must never be shown partition 1.
      const char* partition = lookup((std::string("ZONPEL_PARTITION_") + letter).c_str());
      if (partition != nullptr && *partition != '\0') {
        drives_[i].PartitionText = partition;
        Setting number = ReadSetting(partition, 1, kMaxPartitionNumber);
        drives_[i].Choice.Partition = static_cast<int>(number.Value);
        if (number.Bad) drives_[i].BadSetting = true;
      }
      const char* offset = lookup((std::string("ZONPEL_OFFSET_") + letter).c_str());
      if (offset != nullptr && *offset != '\0') {
        drives_[i].OffsetText = offset;
        drives_[i].Choice.HasOffset = true;
        if (!ParseOffset(offset, drives_[i].Choice.Offset)) drives_[i].BadSetting = true;
      }
      const char* member = lookup((std::string("ZONPEL_MEMBER_") + letter).c_str());
      if (member != nullptr) drives_[i].Member = member;
    }
    const char* tmp = lookup("TMPDIR");
    tempDirectory_ = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    // Tests lower the limit on copies to show what happens at it without writing 8 GiB.
    copyLimit_ = ParseLimit(lookup("ZONPEL_TEST_COPY_LIMIT"), kMaxCopyBytes);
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

  int AbsoluteDiskRead(uint8_t drive, uint16_t first, uint16_t count, uint8_t* buffer,
                       size_t bufferSize) override {
    Drive* d = Open(drive);
    if (d == nullptr) return 1;
    bool ok = ReadDriveSectors(*d->Image, d->ForcedSectorSize, first, count, buffer, bufferSize,
                               &d->LastFailure);
    return ok ? 0 : 1;
  }

  DriveSpace QueryDriveSpace(uint8_t driveNumber) override {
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

  void ReasonsInUtf8(bool utf8) override { utf8_ = utf8; }

  bool IsDriveImage(const char* path) override {
    struct stat target;
    if (stat(path, &target) != 0) return false;  // a file yet to be made
    return DriveOfFile(target) >= 0;
  }

  int DriveOfFile(const struct stat& target) override {
    for (int i = 0; i < kDriveLetters; ++i) {
      const Drive& d = drives_[i];
      struct stat image;
      if (d.Path.empty() || stat(d.Path.c_str(), &image) != 0) continue;
      if (image.st_dev == target.st_dev && image.st_ino == target.st_ino) return i;
      if (!S_ISBLK(image.st_mode)) continue;
      if (S_ISBLK(target.st_mode) && image.st_rdev == target.st_rdev) return i;
      // A loop device reads a file: writing that file empties the drive just as well.
      if (S_ISREG(target.st_mode) && IsBehindBlockDevice("/sys", image.st_rdev, target)) {
        return i;
      }
    }
    return -1;
  }

  void ExplainRefusal(uint8_t drive, Refusal why, uint16_t bytesPerSector) override {
    // In normal mode the refusal comes from the drive space, which the current drive may
    // have answered for drive number 0.
    uint8_t index =
        why == Refusal::NothingRead || queried_ < 0 ? drive : static_cast<uint8_t>(queried_);
    ErrorLine line(utf8_);
    line.Drive(index).Text(" ");
    const Drive* d = index < kDriveLetters ? &drives_[index] : nullptr;
    if (d != nullptr && d->Why == Problem::Reported && why != Refusal::SectorTooLarge) return;
    if (why == Refusal::SectorTooLarge) {
      line.Text("its sectors of ").Number(bytesPerSector);
      line.Text(" bytes are larger than the 2048 bytes that zonpel can dump");
    } else if (why == Refusal::NoSectorSize) {
      line.Text("the drive gives no sector size");
    } else if (d == nullptr || d->Why != Problem::None) {
      SayProblem(line, index);
    } else if (why == Refusal::NothingRead) {
      line.Text("sector 0 of ").Path(d->Path.c_str()).Text(" delivers nothing: ");
      SayReadFailure(line, d->LastFailure);
    } else if (d->BootRead && !d->Boot.Ok) {
      line.Text("sector 0 of ").Path(d->Path.c_str()).Text(" cannot be read: ");
      SayReadFailure(line, d->Boot);
    } else {
      if (d->Image->IsPartition() && d->Choice.Partition != 0) {
        line.Text("partition ").Number(static_cast<uint32_t>(d->Choice.Partition)).Text(" of ");
      } else if (d->Image->IsPartition()) {
        line.Text("the first FAT partition of ");
      }
      line.Path(d->Path.c_str()).Text(" holds no valid FAT boot sector");
      ImageLook look = d->Image->Kind() == ImageKind::Raw ? LookOfImage(d->File)
                       : d->Image->IsPartition()          ? ImageLook::Unknown
                                                 : LookOfHardDisk(d->File, d->Image->Kind());
      if (const char* text = ImageLookText(look))
        line.Text(" (it looks like ").Text(text).Text(")");
      line.Text("; -G dumps it anyway");
    }
    line.Send();
  }

  void ExplainEndOfDump(uint8_t drive, uint16_t sector) override {
    ErrorLine line(utf8_);
    line.Drive(drive).Text(" the dump stops at sector ").Hex(sector, 4).Text(": ");
    if (drive < kDriveLetters && drives_[drive].Why == Problem::Reported) return;
    if (drive >= kDriveLetters || drives_[drive].Why != Problem::None) {
      line.Text("there is no such drive");
    } else {
      SayReadFailure(line, drives_[drive].LastFailure);
    }
    line.Send();
  }

 private:
  // The setting prefix + letter of d, checked against low to high; a wrong one is noted as
  // the drive's problem (unless it has one already) and gives 0.
  static uint32_t Take(Drive& d, const EnvironmentLookup& lookup, const char* prefix, char letter,
                       uint32_t low, uint32_t high) {
    std::string name = std::string(prefix) + letter;
    const char* text = lookup(name.c_str());
    Setting s = ReadSetting(text, low, high);
    if (s.Bad && d.Why == Problem::None) {
      d.Why = Problem::BadSetting;
      d.BadName = name;
      d.BadValue = text;
      d.BadLow = low;
      d.BadHigh = high;
    }
    return s.Value;
  }

  // Why drive index does not exist, after "X: ".
  void SayProblem(ErrorLine& line, uint8_t index) const {
    if (index >= kDriveLetters) {
      line.Text("no such drive: the drives are A: to Z:");
      return;
    }
    const Drive& d = drives_[index];
    const char letter[2] = {static_cast<char>('A' + index), '\0'};
    switch (d.Why) {
      case Problem::NotSet:
        line.Text("ZONPEL_DRIVE_").Text(letter).Text(" is not set");
        break;
      case Problem::EmptyPath:
        line.Text("ZONPEL_DRIVE_").Text(letter).Text(" is empty");
        break;
      case Problem::BadSetting:
        line.Text(d.BadName.c_str()).Text("=").Path(d.BadValue.c_str());
        line.Text(": not a number from ").Number(d.BadLow).Text(" to ").Number(d.BadHigh);
        break;
      case Problem::CannotOpen:
        line.Text("cannot open ").Path(d.Path.c_str()).Text(": ").Reason(d.Error);
        break;
      case Problem::Directory:
        line.Path(d.Path.c_str()).Text(" is a directory, not a disk image");
        break;
      case Problem::NotADisk:
        line.Path(d.Path.c_str()).Text(" is neither an image file nor a block device");
        break;
      case Problem::None:
      case Problem::Reported:
        break;
    }
  }

  // The drive of index with its image open, or nullptr when there is no such drive.
  Drive* Open(uint8_t index) {
    if (index >= kDriveLetters) return nullptr;
    Drive& d = drives_[index];
    if (!d.Opened) {
      d.Opened = true;
      if (d.Why == Problem::None) OpenImage(index, d);
    }
    return d.Image ? &d : nullptr;
  }

  // Opens the image of d, the drive of index: a stream is copied into a nameless file
  // first, and a compressed file or an archive unpacked into one. A refusal is reported.
  void OpenImage(uint8_t index, Drive& d) {
    if (d.BadSetting) {
      ReportSetting(index, d);
      d.Why = Problem::Reported;
      return;
    }
    // Non-blocking, so that the open itself never waits; a FIFO is opened again below.
    int fd = open(d.Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      d.Why = errno == EISDIR ? Problem::Directory : Problem::CannotOpen;
      d.Error = errno;
      return;
    }
    struct stat st;
    bool usable = fstat(fd, &st) == 0;
    if (!usable) Fail(d, Problem::CannotOpen, errno);
    if (usable && S_ISFIFO(st.st_mode)) {
      fd = CopiedStream(index, d, fd);
      usable = fd >= 0 && fstat(fd, &st) == 0;
      if (fd < 0) d.Why = Problem::Reported;
    }
    if (usable && S_ISREG(st.st_mode)) {
      fd = UnpackedImage(index, d, fd);
      usable = fd >= 0 && fstat(fd, &st) == 0;
      if (fd < 0) d.Why = Problem::Reported;
    }
    ImageFile file;
    uint64_t size = 0;
    if (usable && S_ISREG(st.st_mode)) {
      size = static_cast<uint64_t>(st.st_size);
    } else if (usable && S_ISBLK(st.st_mode)) {
      int blockSize = 0;
      usable = ioctl(fd, BLKGETSIZE64, &size) == 0;
      if (!usable) Fail(d, Problem::CannotOpen, errno);
      file.BlockDevice = true;
      if (ioctl(fd, BLKSSZGET, &blockSize) == 0 && blockSize > 0) {
        file.LogicalBlockSize = static_cast<uint32_t>(blockSize);
      }
    } else if (usable) {
      // A directory or character device holds no sectors.
      Fail(d, S_ISDIR(st.st_mode) ? Problem::Directory : Problem::NotADisk, 0);
      usable = false;
    }
    if (!usable) {
      if (fd >= 0) close(fd);
      if (d.Why == Problem::None) d.Why = Problem::CannotOpen;
      return;
    }
    d.Source = std::make_unique<FileByteSource>(fd, size);
    d.ReadAhead = std::make_unique<ReadAheadByteSource>(*d.Source);
    file.Source = d.ReadAhead.get();
    d.File = file;
    d.Image = OpenDiskImage(file, d.Choice);
    if (!d.Image) {
      d.Why = Problem::Reported;
      d.ReadAhead.reset();
      d.Source.reset();
      if (d.Choice.HasOffset) {
        Report(index, d,
               "offset " + std::to_string(d.Choice.Offset) +
                   " is at or past the end of the image (" + std::to_string(size) + " bytes)");
      } else if (d.Choice.Partition != 0) {
        Report(index, d, "partition " + std::to_string(d.Choice.Partition) + " does not exist");
      }
    }
  }

  static void Fail(Drive& d, Problem why, int error) {
    if (d.Why != Problem::None) return;
    d.Why = why;
    d.Error = error;
  }

  // Says on standard error which setting of drive index is set but not valid.
  void ReportSetting(uint8_t index, const Drive& d) const {
    const std::string letter(1, static_cast<char>('A' + index));
    ErrorLine line(utf8_);
    line.Drive(index);
    if (!d.PartitionText.empty() && d.Choice.Partition == 0) {
      line.Text(" ZONPEL_PARTITION_").Text(letter.c_str()).Text("=").Path(d.PartitionText.c_str());
      line.Text(": not a partition number from 1 to 68");
    } else {
      line.Text(" ZONPEL_OFFSET_").Text(letter.c_str()).Text("=").Path(d.OffsetText.c_str());
      line.Text(": not a byte offset in decimal digits");
    }
    line.Send();
  }

  // Says on standard error why drive index has no image: "zonpel: A: PATH: REASON".
  void Report(uint8_t index, const Drive& d, const std::string& reason) const {
    ErrorLine(utf8_)
        .Drive(index)
        .Text(" ")
        .Path(d.Path.c_str())
        .Text(": ")
        .Path(reason.c_str())
        .Send();
  }

  // Copies the FIFO or pipe open as fd, waiting for its writer, into a nameless file and
  // closes fd: the copy's descriptor, or -1 with the reason reported.
  int CopiedStream(uint8_t index, const Drive& d, int fd) {
    int stream = open(d.Path.c_str(), O_RDONLY | O_CLOEXEC);
    int err = errno;
    close(fd);
    if (stream < 0) {
      Report(index, d, std::strerror(err));
      return -1;
    }
    std::string reason;
    int copy = MakeNamelessFile(tempDirectory_, true, reason);
    if (copy >= 0) {
      SparseCopy sparse(copy, copyLimit_);
      if (!CopyStream(stream, sparse, reason)) {
        close(copy);
        copy = -1;
        if (sparse.OverLimit()) reason = "the stream is " + reason + "; its copy is removed";
      }
    }
    close(stream);
    if (copy < 0) Report(index, d, reason);
    return copy;
  }

  // The image inside the regular file fd, unpacked when it is compressed or an archive:
  // its descriptor (fd itself, or a copy and fd closed), or -1 with the reason reported.
  int UnpackedImage(uint8_t index, const Drive& d, int fd) {
    const std::string variable = std::string("ZONPEL_MEMBER_") + static_cast<char>('A' + index);
    UnpackRequest request;
    request.Member = !d.Member.empty() ? d.Member.c_str() : nullptr;
    request.MemberVariable = variable.c_str();
    request.Limit = copyLimit_;
    request.TempDirectory = tempDirectory_;
    UnpackResult result = Unpack(fd, request);
    if (result.What == Unpacked::NotPacked) return fd;
    close(fd);
    if (result.What == Unpacked::Copied) return result.Fd;
    Report(index, d, result.Reason);
    for (size_t i = 0; i < result.Members.size() && i < kMembersShown; ++i) {
      ErrorLine(utf8_).Drive(index).Text("   ").Path(result.Members[i].c_str()).Send();
    }
    if (result.Members.size() > kMembersShown) {
      ErrorLine(utf8_)
          .Drive(index)
          .Text("   and ")
          .Number(result.Members.size() - kMembersShown)
          .Text(" more")
          .Send();
    }
    return -1;
  }

  std::array<Drive, kDriveLetters> drives_;
  uint8_t current_ = 0;
  std::string tempDirectory_;
  uint64_t copyLimit_ = kMaxCopyBytes;
  bool utf8_ = false;
  int queried_ = -1;  // the drive index that the drive space last answered for
};

}  // namespace

std::unique_ptr<HostDrives> MakeHostDrives() {
  return MakeHostDrives([](const char* name) -> const char* { return std::getenv(name); });
}

std::unique_ptr<HostDrives> MakeHostDrives(const EnvironmentLookup& lookup) {
  return std::make_unique<ImageDrives>(lookup);
}

}  // namespace zonpel
