// Drives A: to Z: on Windows: an image file named by ZONPEL_DRIVE_X (a UTF-8 path), or,
// when the variable is unset, the real drive of that letter (\\.\X:).
//   ZONPEL_DRIVE_X          the image, disk or volume of drive X (opened read-only); set but
//                           empty: no drive X
//   ZONPEL_CURRENT_DRIVE    the letter of drive number 0 (A when unset)
//   ZONPEL_SECTOR_SIZE_X    1 to 65535: the bytes one read of a sector of X delivers
//   ZONPEL_PARTITION_X      the partition of a whole-disk image that X is
//   ZONPEL_OFFSET_X         the byte from which on the file is X, a raw disk
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/services.h"

namespace zonpel {

class HostDrives {
 public:
  virtual ~HostDrives() = default;
  virtual int AbsoluteDiskRead(uint8_t drive, uint16_t first, uint16_t count, uint8_t* buffer,
                               size_t bufferSize) = 0;
  virtual DriveSpace QueryDriveSpace(uint8_t driveNumber) = 0;
  // Sectors from first on, 32-bit, for --map and --find (see DosServices).
  virtual SectorsRead ReadSectors(uint8_t drive, uint32_t first, uint32_t count, uint8_t* buffer,
                                  size_t bufferSize) = 0;
  // Whether the UTF-8 path is the image of a drive, by any name.
  virtual bool IsDriveImage(const char* path) = 0;
  // Says on standard error why the drive geometry refused drive (unless opening it said so
  // already), and why the dump of drive stopped at sector.
  virtual void ExplainRefusal(uint8_t drive, Refusal why, uint16_t bytesPerSector) = 0;
  virtual void ExplainEndOfDump(uint8_t drive, uint16_t sector) = 0;
};

// Looks up one environment variable by name (its value in UTF-8); nullptr when it is unset.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The drives as the process environment names them.
std::unique_ptr<HostDrives> MakeHostDrives();

// The drives as lookup names them. The variables are read here, once; each image or drive
// is opened when its drive is first used. Why a drive cannot be used goes to standard error.
std::unique_ptr<HostDrives> MakeHostDrives(const EnvironmentLookup& lookup);

// The path of the real drive of a letter: \\.\X:.
std::wstring RealDrivePath(char letter);

}  // namespace zonpel
