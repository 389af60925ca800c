// Failures as values: what went wrong, as a code, and the fields that say which (the
// variable, its value, the path, the sector, the host's error number). They travel up to
// where standard error is, and text/failures.h words each in one place.
#pragma once

#include <cstdint>
#include <string>

namespace zonpel {

// Why a sector read failed.
enum class ReadFailure : uint8_t {
  None,
  PastEnd,      // the sector lies past the end of the image
  EndsInside,   // the image holds only part of the sector
  TooLarge,     // the sector is larger than the buffer
  CrcError,     // the image stores a data CRC error for it (what it holds is delivered)
  BadStatus,    // the image stores another controller error for it (no ID, no data mark)
  NoData,       // the image holds no data for it
  DeviceError,  // the host's read failed; Error holds its error number
};

// What an image that holds no FAT boot sector looks like: a guess that only words a
// failure.
enum class ImageLook : uint8_t {
  Unknown,
  Iso9660,              // the volume descriptor mark "CD001" at byte 32769
  PartitionTableNoFat,  // an MBR whose entries name no FAT partition
  Pc98PartitionTable,   // a PC-98 hard disk: its partition table in sector 1
  Pc98TableNoFat,       // a hard-disk image whose PC-98 table names no FAT partition
};

// Why a drive is refused or a dump ends, each with the fields of Failure that it names.
enum class Fault : uint8_t {
  None,
  NoDriveLetter,       // an index past Z:
  DriveNotSet,         // Variable is not set
  DriveEmpty,          // Variable is set to nothing
  BadNumber,           // Variable=Value is no number from Low to High
  RealDriveMissing,    // the real drive Path does not exist, and Variable is not set
  NotReady,            // Path has no disk in it
  BadSectorSize,       // Path reports a sector size of Number bytes
  CannotOpen,          // Path cannot be opened: Error
  CannotOpenReal,      // the real drive Path cannot be opened for want of rights; Variable
  Directory,           // Path is a directory
  NotADisk,            // Path is a FIFO, character device or socket
  SectorTooLarge,      // sectors of Number bytes
  NoSectorSize,        // the drive gives no sector size
  NothingRead,         // sector 0 of Path delivers nothing: Read
  BootUnreadable,      // sector 0 of Path cannot be read: Read
  NoFatBoot,           // Path holds no FAT boot sector; Look
  NoFatBootPartition,  // partition Number of Path holds none; Look
  NoFatBootFirst,      // the first FAT partition of Path holds none; Look
  DumpStops,           // the dump stops at Sector: Read
  DumpStopsNoDrive,    // the dump stops at Sector: the drive is gone
  SectorZeroed,        // sector Sector of a plain image is written as zeros: Read
  SectorsZeroed,       // sectors Sector to Number of a plain image are zeros: Read
};

// Why the host could not copy a stream or a packed image into a temporary file.
enum class CopyFault : uint8_t {
  CannotMake,         // no temporary file in the folder: the host's error
  CannotWrite,        // a write or the size of the copy failed: the host's error
  TooLarge,           // the copy would be larger than the limit
  CannotReadStream,   // the stream's read failed: the host's error
  NoTempFolder,       // the host has no temporary folder: its error (Windows)
  StreamTooLarge,     // a stream larger than the limit, whose copy is removed
  MemberTooLarge,     // what the archive holds (the place) is larger than the limit
  MemberCopyRemoved,  // and its copy, begun, is removed
  NoPipes,            // the host copies no pipe or FIFO into a file (Windows)
  LibraryNotLoaded,   // libarchive (the folder's place: its name) cannot be loaded: the reason
  LibraryTooOld,      // libarchive (its name) lacks a function (the host's text: its name)
};

// How a read failed, as a failure names it.
struct ReadFault {
  ReadFailure Why = ReadFailure::None;
  int Error = 0;       // DeviceError: the host's error number
  uint8_t Status = 0;  // BadStatus: the controller status that the image stores
};

struct Failure {
  Fault Code = Fault::None;
  std::string Variable;  // a variable's name: ZONPEL_DRIVE_A
  std::string Value;     // its value as set
  std::string Path;      // the image, device or file
  uint64_t Number = 0;   // a size, a partition number
  uint64_t Low = 0, High = 0;
  uint32_t Sector = 0;
  int Error = 0;  // the host's error number
  ReadFault Read;
  ImageLook Look = ImageLook::Unknown;
};

}  // namespace zonpel
