// Runs of sectors and the boot sector of a drive over a disk image.
#include "images/image_drive.h"

#include <vector>

namespace zonpel {

bool ReadDriveSectors(DiskImage& image, uint32_t forcedSize, uint32_t first, uint32_t count,
                      uint8_t* buffer, size_t bufferSize) {
  size_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    SectorRead read = image.ReadSector(first + i, forcedSize, buffer + at, bufferSize - at);
    if (!read.Ok) return false;
    at += read.Delivered;
  }
  return true;
}

bool ReadDriveBootSector(DiskImage& image, uint32_t forcedSize, BootSector& boot) {
  uint32_t size = forcedSize != 0 ? forcedSize : image.SectorSize(0);
  if (size == 0) return false;
  std::vector<uint8_t> sector(size);
  SectorRead read = image.ReadSector(0, forcedSize, sector.data(), size);
  return read.Ok && ParseBootSector(sector.data(), read.Delivered, boot);
}

}  // namespace zonpel
