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

#include "host/error_line.h"
#include "host/file_byte_source.h"
#include "host/temp_copy.h"
#include "host/unpack.h"
#include "images/boot_sector.h"
#include "images/image_drive.h"
#include "images/image_kinds.h"
#include "images/pc98_images.h"
#include "images/read_ahead.h"

namespace zonpel {

namespace {

inline constexpr int kDriveLetters = 26;
inline constexpr uint16_t kCap = 0xFFFF;
// An archive inside a compressed file or an archive (a zip holding a .gz) is unpacked too,
// this many levels deep.
inline constexpr int kUnpackLevels = 3;
// The members listed when an archive holds several and none is named.
inline constexpr size_t kMembersShown = 40;

// A decimal number from low to high, or 0 when text is anything else.
uint32_t ParseSetting(const char* text, uint32_t low, uint32_t high) {
  if (text == nullptr || *text == '\0') return 0;
  uint32_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return 0;
    value = value * 10 + static_cast<uint32_t>(*p - '0');
    if (value > high) return 0;
  }
  return value >= low ? value : 0;
}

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

// A decimal byte offset that fits in 64 bits; false when text is anything else.
bool ParseOffset(const char* text, uint64_t& value) {
  if (*text == '\0') return false;
  value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    uint64_t digit = static_cast<uint64_t>(*p - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

uint16_t Capped(uint32_t n) { return n > kCap ? kCap : static_cast<uint16_t>(n); }

struct Drive {
  std::string Path;                       // empty: no drive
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
};

class ImageDrives : public HostDrives {
 public:
  explicit ImageDrives(const EnvironmentLookup& lookup) {
    for (int i = 0; i < kDriveLetters; ++i) {
      char letter = static_cast<char>('A' + i);
      const char* path = lookup((std::string("ZONPEL_DRIVE_") + letter).c_str());
      if (path != nullptr) drives_[i].Path = path;
      drives_[i].ForcedSectorSize =
          ParseSetting(lookup((std::string("ZONPEL_SECTOR_SIZE_") + letter).c_str()), 1, 65535);
      // A partition or offset that is set but wrong makes no drive: a user who asked for
      // partition 5 must never be shown partition 1.
      const char* partition = lookup((std::string("ZONPEL_PARTITION_") + letter).c_str());
      if (partition != nullptr && *partition != '\0') {
        drives_[i].PartitionText = partition;
        drives_[i].Choice.Partition =
            static_cast<int>(ParseSetting(partition, 1, kMaxPartitionNumber));
        if (drives_[i].Choice.Partition == 0) drives_[i].BadSetting = true;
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
    bool ok = d != nullptr &&
              ReadDriveSectors(*d->Image, d->ForcedSectorSize, first, count, buffer, bufferSize);
    return ok ? 0 : 1;
  }

  DriveSpace QueryDriveSpace(uint8_t driveNumber) override {
    constexpr DriveSpace kNone = {kNoSuchDrive, 0, 0, 0};
    uint8_t index = driveNumber == 0 ? current_ : static_cast<uint8_t>(driveNumber - 1);
    Drive* d = Open(index);
    if (d == nullptr) return kNone;
    // Sector 0 is read as a read of the drive delivers it, so a drive whose first sector
    // fails is refused here as DOS refuses an unreadable one.
    BootSector boot;
    if (!ReadDriveBootSector(*d->Image, d->ForcedSectorSize, boot)) return kNone;
    // Free clusters: nothing reads them, and counting them would walk the whole FAT before
    // the first line (thousands of reads on a large FAT32 volume).
    return {boot.SectorsPerCluster, 0, boot.BytesPerSector, Capped(DataClusters(boot))};
  }

  void ReasonsInUtf8(bool utf8) override { utf8_ = utf8; }

  bool IsDriveImage(const char* path) override {
    struct stat target;
    if (stat(path, &target) != 0) return false;  // a file yet to be made
    for (const Drive& d : drives_) {
      struct stat image;
      if (d.Path.empty() || stat(d.Path.c_str(), &image) != 0) continue;
      if (image.st_dev == target.st_dev && image.st_ino == target.st_ino) return true;
      if (S_ISBLK(image.st_mode) && S_ISBLK(target.st_mode) && image.st_rdev == target.st_rdev)
        return true;
    }
    return false;
  }

 private:
  // The drive of index with its image open, or nullptr when there is no such drive.
  Drive* Open(uint8_t index) {
    if (index >= kDriveLetters) return nullptr;
    Drive& d = drives_[index];
    if (!d.Opened) {
      d.Opened = true;
      OpenImage(index, d);
    }
    return d.Image ? &d : nullptr;
  }

  // Opens the image of d, the drive of index: a stream is copied into a nameless file
  // first, and a compressed file or an archive unpacked into one. A refusal is reported.
  void OpenImage(uint8_t index, Drive& d) {
    if (d.Path.empty()) return;
    if (d.BadSetting) {
      ReportSetting(index, d);
      return;
    }
    // Non-blocking, so that the open itself never waits; a FIFO is opened again below.
    int fd = open(d.Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    bool usable = fstat(fd, &st) == 0;
    if (usable && S_ISFIFO(st.st_mode)) {
      fd = CopiedStream(index, d, fd);
      usable = fd >= 0 && fstat(fd, &st) == 0;
    }
    if (usable && S_ISREG(st.st_mode)) {
      fd = UnpackedImage(index, d, fd);
      usable = fd >= 0 && fstat(fd, &st) == 0;
    }
    ImageFile file;
    uint64_t size = 0;
    if (usable && S_ISREG(st.st_mode)) {
      size = static_cast<uint64_t>(st.st_size);
    } else if (usable && S_ISBLK(st.st_mode)) {
      int blockSize = 0;
      usable = ioctl(fd, BLKGETSIZE64, &size) == 0;
      file.BlockDevice = true;
      if (ioctl(fd, BLKSSZGET, &blockSize) == 0 && blockSize > 0) {
        file.LogicalBlockSize = static_cast<uint32_t>(blockSize);
      }
    } else {
      usable = false;  // a directory or character device holds no sectors
    }
    if (!usable) {
      if (fd >= 0) close(fd);
      return;
    }
    d.Source = std::make_unique<FileByteSource>(fd, size);
    d.ReadAhead = std::make_unique<ReadAheadByteSource>(*d.Source);
    file.Source = d.ReadAhead.get();
    d.Image = OpenDiskImage(file, d.Choice);
    if (!d.Image) {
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
    for (int level = 0; level < kUnpackLevels; ++level) {
      UnpackRequest request;
      request.Member = level == 0 && !d.Member.empty() ? d.Member.c_str() : nullptr;
      request.MemberVariable = variable.c_str();
      request.Limit = copyLimit_;
      request.TempDirectory = tempDirectory_;
      UnpackResult result = Unpack(fd, request);
      if (result.What == Unpacked::NotPacked) return fd;
      close(fd);
      if (result.What == Unpacked::Refused) {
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
      fd = result.Fd;
    }
    return fd;
  }

  std::array<Drive, kDriveLetters> drives_;
  uint8_t current_ = 0;
  std::string tempDirectory_;
  uint64_t copyLimit_ = kMaxCopyBytes;
  bool utf8_ = false;
};

}  // namespace

std::unique_ptr<HostDrives> MakeHostDrives() {
  return MakeHostDrives([](const char* name) -> const char* { return std::getenv(name); });
}

std::unique_ptr<HostDrives> MakeHostDrives(const EnvironmentLookup& lookup) {
  return std::make_unique<ImageDrives>(lookup);
}

}  // namespace zonpel
