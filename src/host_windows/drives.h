// The Windows host under the drive table: image files, disks and volumes opened with
// CreateFileW (UTF-8 paths), their identity by volume serial and file index, and the real
// drive of a letter whose ZONPEL_DRIVE_X is not set (\\.\X:).
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "core/settings.h"
#include "drives/drive_host.h"
#include "drives/drive_table.h"
#include "host_windows/disk_geometry.h"

namespace zonpel {

// The name that the tests shared with the Linux host know the drives by.
using HostDrives = DriveTable;

// The drives as settings name them (values in UTF-8), over the Windows host; no copy larger
// than copyLimit.
std::unique_ptr<DriveTable> MakeHostDrives(const Settings& settings,
                                           uint64_t copyLimit = kCopyLimit);

// The path of the real drive of a letter: \\.\X:.
std::wstring RealDrivePath(char letter);

// Whether the UTF-8 path names a device rather than a file: \\.\ or \??\ anything (a
// disk, a volume, a drive letter's volume, a port), or \\?\ anything but a drive's or a
// share's file (\\?\C:\..., \\?\UNC\...); / counts as \.
bool IsDevicePath(const std::string& path);

// What the drive table knows of a device path, which is never opened to be asked.
FileFacts DeviceFacts();

// What the drive table knows of the file, disk or volume open as h.
FileFacts FactsOfHandle(HANDLE h);

// The disk or volume open as h, as what it returns for requests makes it (disk_geometry.h): read
// in whole sectors of its sector size, h closed with the source; or Failure set and h closed
// when it refuses them (no disk in the drive, no rights) or reports a sector size that
// cannot be read in. Nothing, with h left open, when h is no disk.
std::optional<OpenedFile> OpenedDisk(HANDLE h, DiskRequests& requests);

}  // namespace zonpel
