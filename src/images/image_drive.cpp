// Runs of sectors and the boot sector of a drive over a disk image.
#include "images/image_drive.h"

#include <vector>

namespace zonpel {

// Both functions go through ReadSector and trust its Ok flag over its byte count, so a read that
// fails after delivering bytes still ends the run or leaves the boot sector unparsed.
bool ReadDriveSectors(DiskImage& image, uint32_t forcedSize, uint32_t first, uint32_t count,
                      uint8_t* buffer, size_t bufferSize, SectorRead* failed) {
  size_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    SectorRead read = image.ReadSector(first + i, forcedSize, buffer + at, bufferSize - at);
    if (!read.Ok) {
      if (failed != nullptr) *failed = read;
      return false;
    }
    // Sectors can differ in size, so the next one goes where the last ended: after 1024 and 512
    // bytes, at 1536.
    at += read.Delivered;
  }
  return true;
}

bool ReadDriveBootSector(DiskImage& image, uint32_t forcedSize, BootSector& boot,
                         SectorRead* read) {
  SectorRead own;
  SectorRead& result = read != nullptr ? *read : own;
  uint32_t size = forcedSize != 0 ? forcedSize : image.SectorSize(0);
  if (size == 0) {
    result = {0, false, ReadFailure::NoData};
    return false;
  }
  std::vector<uint8_t> sector(size);
  result = image.ReadSector(0, forcedSize, sector.data(), size);
  return result.Ok && ParseBootSector(sector.data(), result.Delivered, boot);
}

}  // namespace zonpel
