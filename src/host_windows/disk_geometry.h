// A disk's or volume's sector size and size in bytes, from what it returns for
// IOCTL_DISK_GET_DRIVE_GEOMETRY_EX (IOCTL_DISK_GET_DRIVE_GEOMETRY where a driver knows only
// that one, as floppy drives may) and IOCTL_DISK_GET_LENGTH_INFO. The requests go through
// DiskRequests, so that tests can play what a drive returns.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zonpel {

class DiskRequests {
 public:
  virtual ~DiskRequests() = default;
  // The request code with no input: true with what the device returns in out (at most size bytes),
  // or false with the Windows error in error.
  virtual bool Ask(DWORD code, void* out, DWORD size, DWORD& error) = 0;
};

// DeviceIoControl on an open handle.
class HandleRequests : public DiskRequests {
 public:
  explicit HandleRequests(HANDLE h) : handle_(h) {}
  bool Ask(DWORD code, void* out, DWORD size, DWORD& error) override;

 private:
  HANDLE handle_;
};

struct DiskShape {
  enum class What : uint8_t {
    Disk,      // a disk or volume: SectorSize and Size
    NotADisk,  // no geometry: a file, a pipe, a port
    Refused,   // a disk that refuses: Error (no disk in the drive, no rights)
  } Result = What::NotADisk;
  uint32_t SectorSize = 0;  // bytes per sector, as the drive reports it
  uint64_t Size = 0;        // bytes: the length the drive gives, else its geometry's
  DWORD Error = 0;
};

// The shape of disk: its sector size from its geometry, its size from its length, else from
// the geometry's disk size, else from cylinders, heads and sectors.
DiskShape ShapeOfDisk(DiskRequests& disk);

}  // namespace zonpel
