// Drives A: to Z: over image files and block devices named by ZONPEL_DRIVE_X.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "disk/services.h"

namespace zonpel {

class HostDrives {
 public:
  virtual ~HostDrives() = default;
  virtual int AbsoluteDiskRead(uint8_t drive, uint16_t first, uint16_t count, uint8_t* buffer,
                               size_t bufferSize) = 0;
  virtual DriveSpace QueryDriveSpace(uint8_t driveNumber) = 0;
};

// The drives as the process environment names them.
std::unique_ptr<HostDrives> MakeHostDrives();

}  // namespace zonpel
