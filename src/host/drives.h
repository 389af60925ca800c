// Drives A: to Z: over image files and block devices named by ZONPEL_DRIVE_X.
//   ZONPEL_DRIVE_X          the image or device of drive X (opened read-only)
//   ZONPEL_CURRENT_DRIVE    the letter of drive number 0 (A when unset)
//   ZONPEL_SECTOR_SIZE_X    1 to 65535: the bytes one read of a sector of X delivers
//   ZONPEL_PARTITION_X      1 to 68: the partition of a whole-disk image that X is (1 to 16
//                           of a PC-98 table; 1 to 4 primary and 5 on logical of an MBR)
//   ZONPEL_OFFSET_X         bytes: X is the raw file from that byte on
//   ZONPEL_MEMBER_X         the file of an archive that X is, when it holds several
// A pipe or FIFO is copied into a nameless file in TMPDIR (else /tmp) first; a compressed
// file or an archive is unpacked into one.
// A setting that is set but wrong makes its drive not exist; the drives say why on
// standard error when the run is refused.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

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
  // Whether path is the image (or the device) of a drive, by any name or link.
  virtual bool IsDriveImage(const char* path) = 0;
  // The index of the drive whose own image target is: its file by any name or link, its
  // device, or the backing file of a loop device that it is, is a partition of or is built
  // on. -1 when it is no drive's.
  virtual int DriveOfFile(const struct stat& target) = 0;
  // Whether the reasons said on standard error keep their UTF-8 characters: the console
  // writes UTF-8. Plain ASCII until told.
  virtual void ReasonsInUtf8(bool utf8) = 0;
  // One line on standard error on why the drive was refused (see DosServices).
  virtual void ExplainRefusal(uint8_t drive, Refusal why, uint16_t bytesPerSector) = 0;
  // One line on standard error naming the sector whose failed read ended the dump, and why.
  virtual void ExplainEndOfDump(uint8_t drive, uint16_t sector) = 0;
};

// Looks up one environment variable by name; nullptr when it is unset.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The drives as the process environment names them.
std::unique_ptr<HostDrives> MakeHostDrives();

// The drives as lookup names them. The variables are read here, once; each image is opened
// when its drive is first used.
std::unique_ptr<HostDrives> MakeHostDrives(const EnvironmentLookup& lookup);

}  // namespace zonpel
