// The host's drives: each drive letter's image opened read-only on first use, its kind
// detected, and the two disk services served over it.
#include "host/drives.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>

#include "host/file_byte_source.h"
#include "images/boot_sector.h"
#include "images/image_drive.h"
#include "images/image_kinds.h"
#include "images/read_ahead.h"

namespace zonpel {

namespace {

inline constexpr int kDriveLetters = 26;
inline constexpr uint16_t kCap = 0xFFFF;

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

uint16_t Capped(uint32_t n) { return n > kCap ? kCap : static_cast<uint16_t>(n); }

struct Drive {
  std::string Path;               // empty: no drive
  uint32_t ForcedSectorSize = 0;  // 0: the image's own
  int Partition = 0;              // 0: the first FAT partition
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
      drives_[i].Partition = static_cast<int>(
          ParseSetting(lookup((std::string("ZONPEL_PARTITION_") + letter).c_str()), 1, 4));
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
      OpenImage(d);
    }
    return d.Image ? &d : nullptr;
  }

  static void OpenImage(Drive& d) {
    if (d.Path.empty()) return;
    // Non-blocking, so that a FIFO named by mistake cannot hang the open.
    int fd = open(d.Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    ImageFile file;
    uint64_t size = 0;
    bool usable = fstat(fd, &st) == 0;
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
      usable = false;  // a directory, FIFO or character device holds no sectors
    }
    if (!usable) {
      close(fd);
      return;
    }
    d.Source = std::make_unique<FileByteSource>(fd, size);
    d.ReadAhead = std::make_unique<ReadAheadByteSource>(*d.Source);
    file.Source = d.ReadAhead.get();
    d.Image = OpenDiskImage(file, d.Partition);
    if (!d.Image) {
      d.ReadAhead.reset();
      d.Source.reset();
    }
  }

  std::array<Drive, kDriveLetters> drives_;
  uint8_t current_ = 0;
};

}  // namespace

std::unique_ptr<HostDrives> MakeHostDrives() {
  return MakeHostDrives([](const char* name) -> const char* { return std::getenv(name); });
}

std::unique_ptr<HostDrives> MakeHostDrives(const EnvironmentLookup& lookup) {
  return std::make_unique<ImageDrives>(lookup);
}

}  // namespace zonpel
