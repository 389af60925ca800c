// What a host finds of a path without reading it: its kind and identity, which the drives
// and the consoles compare (is the -F file a drive's image?).
#pragma once

#include <cstdint>

namespace zonpel {

// What a path names.
enum class FileKind : uint8_t {
  Missing,          // nothing (or nothing that can be asked)
  Regular,          // a file
  BlockDevice,      // a disk, a partition or a volume (on Windows also a device path)
  CharacterDevice,  // /dev/null, a terminal, NUL
  Fifo,             // a FIFO or pipe
  Directory,
  Other,  // a socket, or whatever else the host cannot read sectors from
};

// Which file a path names, however it is named: the device and inode on Linux, the volume
// serial and file index on Windows. Known is false where the host cannot tell.
struct FileIdentity {
  bool Known = false;
  uint64_t Volume = 0;
  uint64_t Index = 0;

  bool Same(const FileIdentity& other) const {
    return Known && other.Known && Volume == other.Volume && Index == other.Index;
  }
};

// What is about to write a file that the -F rule checks: the refusal says what the writing
// would do to a drive's image.
enum class FileWriter : uint8_t {
  Dump,  // the dump's -F file, opened and emptied before the drive is read
  Copy,  // a file that --copy writes off the disk
  Raw,   // --raw's plain image, which replaces its name when whole
};

// What a path names, as the host finds it without opening it for reading.
struct FileFacts {
  FileKind Kind = FileKind::Missing;
  FileIdentity Identity;
  uint64_t DeviceNumber = 0;  // a device: which one (st_rdev)
  uint64_t Size = 0;          // a file: its bytes
  // A file's modification time, where the host tells it to the nanosecond (Dated).
  bool Dated = false;
  int64_t ModifiedSeconds = 0;
  uint32_t ModifiedNanoseconds = 0;

  // Whether both name one file: the same identity, or, for files whose device numbers
  // differ (one seen through an overlay), the same inode number, size and modification
  // time to the nanosecond.
  bool SameFile(const FileFacts& other) const {
    if (Identity.Same(other.Identity)) return true;
    return Kind == FileKind::Regular && other.Kind == FileKind::Regular && Identity.Known &&
           other.Identity.Known && Identity.Index == other.Identity.Index && Dated && other.Dated &&
           Size == other.Size && ModifiedSeconds == other.ModifiedSeconds &&
           ModifiedNanoseconds == other.ModifiedNanoseconds;
  }
};

}  // namespace zonpel
