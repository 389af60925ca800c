// The Windows host's half of the drives: CreateFileW, the disk ioctls, and the identity of
// a file by its volume serial and file index.
#include "host_windows/drives.h"

#include <windows.h>
#include <winioctl.h>

#include <map>
#include <optional>
#include <string>

#include "host_windows/archive_host.h"
#include "host_windows/disk_geometry.h"
#include "host_windows/handle_byte_source.h"
#include "host_windows/long_path.h"
#include "host_windows/wide_text.h"
#include "text/failures.h"

namespace zonpel {

namespace {

OpenFailure FailureOf(DWORD code) {
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME ||
      code == ERROR_BAD_NETPATH) {
    return OpenFailure::NotFound;
  }
  if (code == ERROR_ACCESS_DENIED) return OpenFailure::AccessDenied;
  if (code == ERROR_NOT_READY || code == ERROR_NO_MEDIA_IN_DRIVE) return OpenFailure::NotReady;
  return OpenFailure::Other;
}

OpenedFile Failed(DWORD code) {
  OpenedFile file;
  file.Failure = FailureOf(code);
  file.Error = static_cast<int>(code);
  return file;
}

// Whether h is a disk or a volume (reached by a name that is no device path, such as a
// link): the geometry request works on those, never on a file.
bool IsDisk(HANDLE h) {
  DISK_GEOMETRY geometry;
  DWORD got = 0;
  return DeviceIoControl(h, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, &geometry, sizeof geometry,
                         &got, nullptr) != 0;
}

}  // namespace

std::optional<OpenedFile> OpenedDisk(HANDLE h, DiskRequests& requests) {
  DiskShape shape = ShapeOfDisk(requests);
  if (shape.Result == DiskShape::What::NotADisk) return std::nullopt;
  if (shape.Result == DiskShape::What::Refused) {
    CloseHandle(h);
    OpenedFile file = Failed(shape.Error);
    file.Facts.Kind = FileKind::BlockDevice;
    return file;
  }
  OpenedFile file;
  file.Facts.Kind = FileKind::BlockDevice;
  uint32_t sectorSize = shape.SectorSize;
  if (sectorSize < 128 || sectorSize > DeviceHandleSource::kBounceSize ||
      (sectorSize & (sectorSize - 1)) != 0) {
    CloseHandle(h);
    file.Failure = OpenFailure::BadSectorSize;
    file.SectorSize = sectorSize;
    return file;
  }
  // The sectors past the end of the volume's file system are read too.
  DWORD got = 0;
  DeviceIoControl(h, FSCTL_ALLOW_EXTENDED_DASD_IO, nullptr, 0, nullptr, 0, &got, nullptr);
  file.LogicalBlockSize = sectorSize;
  file.Source = std::make_unique<DeviceHandleSource>(h, shape.Size, sectorSize);
  return std::optional<OpenedFile>(std::move(file));
}

namespace {

class WindowsDriveHost : public DriveHost {
 public:
  OpenedFile Open(const std::string& path) override {
    std::wstring wide = WindowsPathOf(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (!IsDevicePath(path) && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      OpenedFile file;
      file.Facts.Kind = FileKind::Directory;
      return file;
    }
    // Shared for writing too: a drive that Windows has mounted is open for writing already.
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Failed(GetLastError());
    HandleRequests requests(h);
    if (std::optional<OpenedFile> disk = OpenedDisk(h, requests)) return std::move(*disk);
    OpenedFile file;
    LARGE_INTEGER size = {};
    DWORD type = GetFileType(h);
    if (type != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) {
      // A pipe, a port or a console holds no sectors.
      CloseHandle(h);
      file.Facts.Kind = type == FILE_TYPE_CHAR ? FileKind::CharacterDevice : FileKind::Other;
      return file;
    }
    file.Facts = FactsOfHandle(h);
    file.Facts.Kind = FileKind::Regular;
    file.Source = std::make_unique<FileHandleSource>(h, static_cast<uint64_t>(size.QuadPart));
    return file;
  }

  FileFacts Facts(const std::string& path) override {
    // A device is known by its name: opening it, even without access, may act on it.
    if (IsDevicePath(path)) return DeviceFacts();
    std::wstring wide = WindowsPathOf(path);
    HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    FileFacts facts = FactsOfHandle(h);
    CloseHandle(h);
    return facts;
  }

  // No loop devices: a disk here reads no file of a volume.
  Behind IsBehind(const FileFacts&, const FileFacts&) override { return Behind::No; }

  OpenedFile CopyStream(const std::string&, OpenedFile&, uint64_t) override {
    OpenedFile file;
    file.Failure = OpenFailure::Other;
    file.Reason = CopyFailure(CopyFault::NoPipes, "", "");
    return file;
  }

  // Packed images: libarchive is linked in. zonpel.exe keeps the C locale, where libarchive
  // gives the names it has no character set for as stored, and the others in UTF-16, so
  // the names need no locale of their own.
  const ArchiveLibrary* ArchiveFunctions(std::string&) override { return LinkedArchiveLibrary(); }
  std::unique_ptr<ImageCopy> NewImageCopy(std::string& reason) override {
    return NewTemporaryCopy(L"", reason);
  }

  std::string RealDrive(char letter) override { return Utf8FromWide(RealDrivePath(letter)); }

  // cmd's set keeps everything up to the end of the command, the blank before && too;
  // quoted as a whole, the value ends at the closing quote.
  std::string SettingWithoutBlank(const std::string& name, const std::string& value) override {
    return "in cmd, set \"" + name + "=" + value + "\" keeps it out";
  }

  std::string ErrorText(int error) override { return SystemReason(static_cast<DWORD>(error)); }
};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool IsDevicePath(const std::string& path) {
  std::string p = path;
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  // \\.\ and \??\ reach the devices by their names.
  if (StartsWith(p, "\\\\.\\") || StartsWith(p, "\\??\\")) return true;
  if (!StartsWith(p, "\\\\?\\")) return false;
  // \\?\C:\file and \\?\UNC\server\share\file are long names of files.
  const std::string rest = p.substr(4);
  bool driveFile = rest.size() >= 3 && rest[1] == ':' && rest[2] == '\\' &&
                   ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'));
  bool share = rest.size() >= 4 && (rest[0] == 'U' || rest[0] == 'u') &&
               (rest[1] == 'N' || rest[1] == 'n') && (rest[2] == 'C' || rest[2] == 'c') &&
               rest[3] == '\\';
  return !driveFile && !share;
}

FileFacts DeviceFacts() {
  FileFacts facts;
  facts.Kind = FileKind::BlockDevice;
  return facts;
}

FileFacts FactsOfHandle(HANDLE h) {
  FileFacts facts;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(h, &info) != 0;
  DWORD type = GetFileType(h);
  facts.Kind = type == FILE_TYPE_CHAR   ? FileKind::CharacterDevice
               : type == FILE_TYPE_PIPE ? FileKind::Fifo
               : known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Directory
               : IsDisk(h)                                                   ? FileKind::BlockDevice
                                                                             : FileKind::Regular;
  if (known && facts.Kind != FileKind::BlockDevice) {
    facts.Identity = {true, info.dwVolumeSerialNumber,
                      (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  }
  return facts;
}

std::wstring RealDrivePath(char letter) {
  return std::wstring(L"\\\\.\\") + static_cast<wchar_t>(letter) + L":";
}

std::unique_ptr<DriveTable> MakeHostDrives(const Settings& settings, uint64_t copyLimit) {
  return std::make_unique<DriveTable>(std::make_unique<WindowsDriveHost>(), settings.Drives,
                                      copyLimit);
}

}  // namespace zonpel
