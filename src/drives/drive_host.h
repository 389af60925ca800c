// What the drive table needs of a host: opening a path for reading, the identity of a file,
// copying a stream, libarchive and a temporary file for unpacking a packed file
// (archives/archive_reader.h). Each host fills it with its system calls; everything a user
// reads is built above it, by the drive table, the same on every host, and goes out on the
// console's standard error. Tests put a fake host behind it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archives/archive_reader.h"
#include "core/file_facts.h"
#include "images/byte_source.h"

namespace zonpel {

// Whether a file is what a drive reads in the end. Unknown: the drive is a block device
// whose make-up the host cannot work out.
enum class Behind : uint8_t { No, Yes, Unknown };

// Why a path could not be opened as an image.
enum class OpenFailure : uint8_t {
  None,
  NotFound,       // no such file or device
  AccessDenied,   // the host may not read it (no rights)
  NotReady,       // a removable drive with no disk in it
  BadSectorSize,  // a device that reports a sector size that cannot be read in
  Other,          // anything else; Error says what
};

// An opened path. Source is set when it opened; it reads the file's or device's bytes.
struct OpenedFile {
  std::unique_ptr<ByteSource> Source;
  FileFacts Facts;
  uint32_t LogicalBlockSize = 0;  // a block device: its sector size
  OpenFailure Failure = OpenFailure::None;
  int Error = 0;            // the host's error number (ErrorText words it)
  std::string Reason;       // CopyStream: why the copy failed
  uint32_t SectorSize = 0;  // BadSectorSize: the size the device reports
};

class DriveHost : public ArchiveHost {
 public:
  virtual ~DriveHost() = default;

  // Opens path read-only, never waiting (a FIFO is opened, not read). A directory is not
  // opened: Facts.Kind says Directory. A block device gets its size and sector size.
  virtual OpenedFile Open(const std::string& path) = 0;

  // What path names now, following links; Kind Missing when it names nothing.
  virtual FileFacts Facts(const std::string& path) = 0;

  // Whether file (a regular file) is what the drive whose image image describes reads in
  // the end: the backing file of a loop device that it is, that it is a partition of or
  // that it is built on, followed through loop devices over loop devices; and the image of
  // the file system that holds the drive's file or such a backing file. By identity, never
  // by the path a device's record keeps.
  virtual Behind IsBehind(const FileFacts& image, const FileFacts& file) = 0;

  // Copies everything that the FIFO or pipe fifo delivers, waiting for its writer, into a
  // nameless file of at most limit bytes, and opens that. Failure set (Reason: why) when
  // it cannot.
  virtual OpenedFile CopyStream(const std::string& path, OpenedFile& fifo, uint64_t limit) = 0;

  // The path of the drive of letter when its ZONPEL_DRIVE_X is not set (the real drive
  // of Windows); empty: no such drive.
  virtual std::string RealDrive(char letter) = 0;

  // For the reason of a setting whose value ends in a blank: how a user of this host's shell sets
  // name to value (the value without its blanks) so that no blank follows, such as cmd's
  // quoting, or empty where its usual way adds none.
  virtual std::string SettingWithoutBlank(const std::string& /*name*/,
                                          const std::string& /*value*/) {
    return {};
  }

  // The host's message for the error number that a ByteSource of this host reports.
  virtual std::string ErrorText(int error) = 0;
};

}  // namespace zonpel
