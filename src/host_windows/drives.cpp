// The Windows host's drives: each drive letter's image file, disk or volume opened
// read-only and shared on first use, its kind detected, and the two disk services served
// over it.
#include "host_windows/drives.h"

#include <windows.h>
#include <winioctl.h>

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host_windows/console.h"
#include "host_windows/handle_byte_source.h"
#include "host_windows/long_path.h"
#include "host_windows/wide_text.h"
#include "images/boot_sector.h"
#include "images/drive_settings.h"
#include "images/image_kinds.h"
#include "images/image_look.h"
#include "images/pc98_images.h"

namespace zonpel {

namespace {

inline constexpr int kDriveLetters = 26;
inline constexpr uint16_t kCap = 0xFFFF;

uint16_t Capped(uint32_t n) { return n > kCap ? kCap : static_cast<uint16_t>(n); }

struct Drive {
  char Letter = 'A';
  bool Named = false;             // ZONPEL_DRIVE_X is set
  std::string Path;               // UTF-8; empty: no drive
  uint32_t ForcedSectorSize = 0;  // 0: the image's own
  DriveChoice Choice;             // partition and offset
  std::string BadSetting;         // why a partition or offset that is set is not valid
  bool Opened = false;
  bool Reported = false;  // opening it said on standard error why there is no drive
  bool BootRead = false;  // the drive space read sector 0, as Boot tells
  SectorRead Boot;
  SectorRead LastFailure;  // the last read that failed
  ImageFile File;
  std::unique_ptr<ByteSource> Source;  // the image reads through it, so it goes last
  std::unique_ptr<DiskImage> Image;
};

// The identity of an open file: its volume and its index there.
struct FileIdentity {
  DWORD Volume = 0;
  uint64_t Index = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

class WindowsDrives : public HostDrives {
 public:
  explicit WindowsDrives(const EnvironmentLookup& lookup) {
    for (int i = 0; i < kDriveLetters; ++i) {
      char letter = static_cast<char>('A' + i);
      Drive& d = drives_[i];
      d.Letter = letter;
      const char* path = lookup((std::string("ZONPEL_DRIVE_") + letter).c_str());
      d.Named = path != nullptr;
      d.Path = path != nullptr ? std::string(path) : Utf8FromWide(RealDrivePath(letter));
      // A setting that is set but wrong makes no drive: a user who asked for partition 5
      // must never be shown partition 1, nor sectors of another size than asked.
      std::string name = std::string("ZONPEL_SECTOR_SIZE_") + letter;
      const char* size = lookup(name.c_str());
      Setting sectorSize = ReadSetting(size, 1, 65535);
      d.ForcedSectorSize = sectorSize.Value;
      if (sectorSize.Bad) d.BadSetting = name + "=" + size + ": not a number from 1 to 65535";
      name = std::string("ZONPEL_PARTITION_") + letter;
      const char* partition = lookup(name.c_str());
      Setting number = ReadSetting(partition, 1, kMaxPartitionNumber);
      d.Choice.Partition = static_cast<int>(number.Value);
      if (number.Bad && d.BadSetting.empty()) {
        d.BadSetting = name + "=" + partition + ": not a partition number from 1 to " +
                       std::to_string(kMaxPartitionNumber);
      }
      name = std::string("ZONPEL_OFFSET_") + letter;
      const char* offset = lookup(name.c_str());
      if (offset != nullptr && *offset != '\0') {
        d.Choice.HasOffset = true;
        if (!ParseOffset(offset, d.Choice.Offset) && d.BadSetting.empty())
          d.BadSetting = name + "=" + offset + ": not a byte offset in decimal digits";
      }
    }
    // "C" or "C:", either case; anything else leaves A.
    const char* current = lookup("ZONPEL_CURRENT_DRIVE");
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
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
      SectorRead read = d->Image->ReadSector(uint32_t{first} + i, d->ForcedSectorSize, buffer + at,
                                             bufferSize - at);
      if (!read.Ok) {
        d->LastFailure = read;
        return 1;
      }
      at += read.Delivered;
    }
    return 0;
  }

  SectorsRead ReadSectors(uint8_t drive, uint32_t first, uint32_t count, uint8_t* buffer,
                          size_t bufferSize) override {
    Drive* d = Open(drive);
    if (d == nullptr) return {};
    SectorsRead result{SectorStatus::Ok, 0};
    for (uint32_t i = 0; i < count; ++i) {
      SectorRead read = d->Image->ReadSector(first + i, d->ForcedSectorSize,
                                             buffer + result.Delivered,
                                             bufferSize - result.Delivered);
      result.Delivered += read.Delivered;
      if (!read.Ok) {
        d->LastFailure = read;
        result.Status =
            read.Why == ReadFailure::PastEnd ? SectorStatus::PastEnd : SectorStatus::Failed;
        break;
      }
    }
    return result;
  }

  DriveSpace QueryDriveSpace(uint8_t driveNumber) override {
    constexpr DriveSpace kNone = {kNoSuchDrive, 0, 0, 0};
    uint8_t index = driveNumber == 0 ? current_ : static_cast<uint8_t>(driveNumber - 1);
    queried_ = index;
    Drive* d = Open(index);
    if (d == nullptr) return kNone;
    // Sector 0 is read as a read of the drive delivers it, so a drive whose first sector
    // fails is refused here as DOS refuses an unreadable one.
    uint32_t size = d->ForcedSectorSize != 0 ? d->ForcedSectorSize : d->Image->SectorSize(0);
    if (size == 0) return kNone;
    std::vector<uint8_t> sector(size);
    SectorRead read = d->Image->ReadSector(0, d->ForcedSectorSize, sector.data(), size);
    d->BootRead = true;
    d->Boot = read;
    BootSector boot;
    if (!read.Ok || !ParseBootSector(sector.data(), read.Delivered, boot)) return kNone;
    // Free clusters: nothing reads them, and counting them would walk the whole FAT.
    return {boot.SectorsPerCluster, 0, boot.BytesPerSector, Capped(DataClusters(boot))};
  }

  void ExplainRefusal(uint8_t drive, Refusal why, uint16_t bytesPerSector) override {
    // In normal mode the refusal comes from the drive space, which the current drive may
    // have answered for drive number 0.
    uint8_t index =
        why == Refusal::NothingRead || queried_ < 0 ? drive : static_cast<uint8_t>(queried_);
    std::string line = DriveName(index) + " ";
    const Drive* d = index < kDriveLetters ? &drives_[index] : nullptr;
    if (d != nullptr && d->Reported && why != Refusal::SectorTooLarge) return;
    if (why == Refusal::SectorTooLarge) {
      line += "its sectors of " + std::to_string(bytesPerSector) +
              " bytes are larger than the 2048 bytes that zonpel can dump";
    } else if (why == Refusal::NoSectorSize) {
      line += "the drive gives no sector size";
    } else if (d == nullptr || !d->Image) {
      line += "there is no such drive";
    } else if (why == Refusal::NothingRead) {
      line += "sector 0 of " + d->Path + " delivers nothing: " + FailureText(d->LastFailure);
    } else if (d->BootRead && !d->Boot.Ok) {
      line += "sector 0 of " + d->Path + " cannot be read: " + FailureText(d->Boot);
    } else {
      if (d->Image->IsPartition() && d->Choice.Partition != 0) {
        line += "partition " + std::to_string(d->Choice.Partition) + " of ";
      } else if (d->Image->IsPartition()) {
        line += "the first FAT partition of ";
      }
      line += d->Path + " holds no valid FAT boot sector";
      ImageLook look = d->Image->Kind() == ImageKind::Raw ? LookOfImage(d->File)
                       : d->Image->IsPartition()          ? ImageLook::Unknown
                                                 : LookOfHardDisk(d->File, d->Image->Kind());
      if (const char* text = ImageLookText(look))
        line += std::string(" (it looks like ") + text + ")";
      line += "; -G dumps it anyway";
    }
    ReportProblem(line);
  }

  void ExplainEndOfDump(uint8_t drive, uint16_t sector) override {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", sector);
    std::string line = DriveName(drive) + " the dump stops at sector " + hex + ": ";
    if (drive < kDriveLetters && drives_[drive].Reported) return;
    if (drive >= kDriveLetters || !drives_[drive].Image) {
      line += "there is no such drive";
    } else {
      line += FailureText(drives_[drive].LastFailure);
    }
    ReportProblem(line);
  }

  bool IsDriveImage(const char* path) override {
    std::optional<FileIdentity> target = IdentityOf(WindowsPathOf(path));
    if (!target) return false;  // a file yet to be made
    for (const Drive& d : drives_) {
      if (!d.Named || d.Path.empty()) continue;
      if (IdentityOf(WindowsPathOf(d.Path)) == target) return true;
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

  // Says on standard error why drive d has no image: "zonpel: A: PATH: WHY" for an image,
  // "zonpel: A: the drive \\.\A: WHY" for a real drive.
  static void Refuse(Drive& d, const std::string& why) {
    std::string letter(1, d.Letter);
    ReportProblem(letter + ": " + (d.Named ? d.Path + ": " : "the drive " + d.Path + " ") + why);
    d.Reported = true;
  }

  // "A:" for a drive index of 0 to 25, else "drive 204".
  static std::string DriveName(uint8_t index) {
    return index < kDriveLetters ? std::string(1, static_cast<char>('A' + index)) + ":"
                                 : "drive " + std::to_string(index);
  }

  static std::string FailureText(const SectorRead& read) {
    if (read.Why == ReadFailure::DeviceError) {
      return std::string(ReadFailureText(read.Why)) + SystemReason(static_cast<DWORD>(read.Error));
    }
    if (read.Why == ReadFailure::BadStatus) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X", read.Status);
      return std::string("the image stores controller status 0x") + hex + " for it";
    }
    return ReadFailureText(read.Why);
  }

  static void OpenImage(Drive& d) {
    if (d.Path.empty()) return;  // set but empty: no drive, as asked
    if (!d.BadSetting.empty()) {
      ReportProblem(std::string(1, d.Letter) + ": " + d.BadSetting);
      return;
    }
    std::wstring path = WindowsPathOf(d.Path);
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (d.Named && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      Refuse(d, "is a folder, not a disk image");
      return;
    }
    // Shared for writing too: a drive that Windows has mounted is open for writing already.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD code = GetLastError();
      if (!d.Named && (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)) {
        Refuse(d, "does not exist, and ZONPEL_DRIVE_" + std::string(1, d.Letter) + " is not set");
      } else if (code == ERROR_ACCESS_DENIED && !d.Named) {
        Refuse(d, "cannot be read: " + SystemReason(code) +
                      "; reading a drive directly needs administrator rights: run zonpel from "
                      "an elevated prompt, or name an image of it in ZONPEL_DRIVE_" +
                      std::string(1, d.Letter));
      } else {
        Refuse(d, "cannot be opened: " + SystemReason(code));
      }
      return;
    }
    ImageFile file;
    DISK_GEOMETRY geometry = {};
    DWORD got = 0;
    if (DeviceIoControl(h, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, &geometry, sizeof geometry,
                        &got, nullptr)) {
      // A disk or volume: its bytes, read in whole sectors of its own size.
      uint32_t sectorSize = geometry.BytesPerSector;
      if (sectorSize < 128 || sectorSize > DeviceHandleSource::kBounceSize ||
          (sectorSize & (sectorSize - 1)) != 0) {
        Refuse(d, "reports a sector size of " + std::to_string(sectorSize) + " bytes");
        CloseHandle(h);
        return;
      }
      GET_LENGTH_INFORMATION length = {};
      uint64_t size = 0;
      if (DeviceIoControl(h, IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length, sizeof length, &got,
                          nullptr)) {
        size = static_cast<uint64_t>(length.Length.QuadPart);
      } else {
        size = static_cast<uint64_t>(geometry.Cylinders.QuadPart) * geometry.TracksPerCylinder *
               geometry.SectorsPerTrack * sectorSize;
      }
      // The sectors past the end of the volume's file system are read too.
      DeviceIoControl(h, FSCTL_ALLOW_EXTENDED_DASD_IO, nullptr, 0, nullptr, 0, &got, nullptr);
      file.BlockDevice = true;
      file.LogicalBlockSize = sectorSize;
      d.Source = std::make_unique<DeviceHandleSource>(h, size, sectorSize);
    } else if (GetLastError() == ERROR_NOT_READY) {
      Refuse(d, "is not ready (no disk in the drive?)");
      CloseHandle(h);
      return;
    } else {
      LARGE_INTEGER size = {};
      if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) {
        Refuse(d, "is not a file or a disk");
        CloseHandle(h);
        return;
      }
      d.Source = std::make_unique<FileHandleSource>(h, static_cast<uint64_t>(size.QuadPart));
    }
    file.Source = d.Source.get();
    d.File = file;
    d.Image = OpenDiskImage(file, d.Choice);
    if (!d.Image) {
      if (d.Choice.HasOffset) {
        Refuse(d, "offset " + std::to_string(d.Choice.Offset) +
                      " is at or past the end of the image (" + std::to_string(d.Source->Size()) +
                      " bytes)");
      } else {
        Refuse(d, "partition " + std::to_string(d.Choice.Partition) + " does not exist");
      }
      d.Source.reset();
    }
  }

  std::array<Drive, kDriveLetters> drives_;
  uint8_t current_ = 0;
  int queried_ = -1;  // the drive index that the drive space last answered for
};

}  // namespace

std::wstring RealDrivePath(char letter) {
  return std::wstring(L"\\\\.\\") + static_cast<wchar_t>(letter) + L":";
}

std::unique_ptr<HostDrives> MakeHostDrives() {
  // The values live as long as the lookup, which the constructor alone uses.
  std::map<std::string, std::string> values;
  return MakeHostDrives([&values](const char* name) -> const char* {
    std::optional<std::string> value = EnvironmentUtf8(name);
    if (!value) return nullptr;
    return values.insert_or_assign(name, *value).first->second.c_str();
  });
}

std::unique_ptr<HostDrives> MakeHostDrives(const EnvironmentLookup& lookup) {
  return std::make_unique<WindowsDrives>(lookup);
}

}  // namespace zonpel
