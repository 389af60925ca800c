// The geometry requests, and the sector size and size zonpel takes from what they return.
#include "host_windows/disk_geometry.h"

#include <winioctl.h>

namespace zonpel {

namespace {

// The errors of a disk that is there but refuses the request, as against a handle that is no
// disk at all.
bool IsRefusal(DWORD error) {
  return error == ERROR_NOT_READY || error == ERROR_NO_MEDIA_IN_DRIVE ||
         error == ERROR_ACCESS_DENIED;
}

uint64_t GeometryBytes(const DISK_GEOMETRY& g) {
  if (g.Cylinders.QuadPart <= 0) return 0;
  return static_cast<uint64_t>(g.Cylinders.QuadPart) * g.TracksPerCylinder * g.SectorsPerTrack *
         g.BytesPerSector;
}

}  // namespace

bool HandleRequests::Ask(DWORD code, void* out, DWORD size, DWORD& error) {
  DWORD got = 0;
  if (DeviceIoControl(handle_, code, nullptr, 0, out, size, &got, nullptr)) return true;
  error = GetLastError();
  return false;
}

DiskShape ShapeOfDisk(DiskRequests& disk) {
  DiskShape shape;
  DISK_GEOMETRY_EX extended = {};
  DISK_GEOMETRY geometry = {};
  uint64_t geometrySize = 0;
  DWORD error = 0;
  if (disk.Ask(IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, &extended, sizeof extended, error)) {
    geometry = extended.Geometry;
    geometrySize = extended.DiskSize.QuadPart > 0
                       ? static_cast<uint64_t>(extended.DiskSize.QuadPart)
                       : GeometryBytes(geometry);
  } else if (IsRefusal(error)) {
    shape.Result = DiskShape::What::Refused;
    shape.Error = error;
    return shape;
  } else if (disk.Ask(IOCTL_DISK_GET_DRIVE_GEOMETRY, &geometry, sizeof geometry, error)) {
    geometrySize = GeometryBytes(geometry);
  } else {
    shape.Result = IsRefusal(error) ? DiskShape::What::Refused : DiskShape::What::NotADisk;
    shape.Error = error;
    return shape;
  }
  shape.Result = DiskShape::What::Disk;
  shape.SectorSize = geometry.BytesPerSector;
  // The length is the exact one, a partition's or a volume's too; the geometry's cylinders
  // may leave out the disk's last sectors.
  GET_LENGTH_INFORMATION length = {};
  if (disk.Ask(IOCTL_DISK_GET_LENGTH_INFO, &length, sizeof length, error) &&
      length.Length.QuadPart > 0) {
    shape.Size = static_cast<uint64_t>(length.Length.QuadPart);
  } else {
    shape.Size = geometrySize;
  }
  return shape;
}

}  // namespace zonpel
