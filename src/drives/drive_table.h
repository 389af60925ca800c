// Drives A: to Z: over image files and block devices named by ZONPEL_DRIVE_X, the same on
// every host (the host opens files through drive_host.h):
//   ZONPEL_DRIVE_X          the image or device of drive X (opened read-only); unset: the
//                           host's real drive X where it has one
//   ZONPEL_CURRENT_DRIVE    the letter of drive number 0 (A when unset)
//   ZONPEL_SECTOR_SIZE_X    1 to 65535: the bytes one read of a sector of X delivers
//   ZONPEL_PARTITION_X      1 to 68: the partition of a whole-disk image that X is (1 to 16
//                           of a PC-98 table; 1 to 4 primary and 5 on logical of an MBR)
//   ZONPEL_OFFSET_X         bytes: X is the raw file from that byte on
//   ZONPEL_MEMBER_X         the file of an archive that X is, when it holds several
//   ZONPEL_DISK_X           1 to 65535: the disk of a D88 file of several disks that X is
//                           (unset: disk 1, and standard error names the disks)
// A pipe or FIFO is copied into a nameless file first; a compressed file or an archive is
// unpacked into one.
// A setting that is set but wrong makes its drive not exist; the drives say why on
// standard error when the run is refused.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/services.h"
#include "core/settings.h"
#include "drives/drive_host.h"
#include "images/image_kinds.h"
#include "text/failures.h"

namespace zonpel {

inline constexpr int kDriveLetters = 26;
// The largest stream or archive member that zonpel copies: 8 GiB.
inline constexpr uint64_t kCopyLimit = uint64_t{8} << 30;

class ErrorLine;

class DriveTable {
 public:
  // The drives as lookup names them, over host. The variables are read here, once; each
  // image is opened when its drive is first used. No stream or archive member larger than
  // copyLimit is copied (tests lower it).
  DriveTable(std::unique_ptr<DriveHost> host, const EnvironmentLookup& lookup,
             uint64_t copyLimit = kCopyLimit);
  ~DriveTable();
  DriveTable(const DriveTable&) = delete;
  DriveTable& operator=(const DriveTable&) = delete;

  // The disk half of DosServices.
  int AbsoluteDiskRead(uint8_t drive, uint16_t first, uint16_t count, uint8_t* buffer,
                       size_t bufferSize);
  DriveSpace QueryDriveSpace(uint8_t driveNumber);
  // Sectors from first on, 32-bit, for --map and --find (see DosServices).
  SectorsRead ReadSectors(uint8_t drive, uint32_t first, uint32_t count, uint8_t* buffer,
                          size_t bufferSize);
  // One line on standard error on why the drive was refused (see DosServices), unless
  // opening it said so already.
  void ExplainRefusal(uint8_t drive, Refusal why, uint16_t bytesPerSector);
  // One line on standard error naming the sector whose failed read ended the dump, and why.
  void ExplainEndOfDump(uint8_t drive, uint16_t sector);
  // One line on standard error naming the count sectors from sector on that a plain image
  // has as zeros, and why the last of them failed (see DosServices).
  void ExplainZeroedSectors(uint8_t drive, uint32_t sector, uint32_t count, uint32_t reason);
  // What the drive is (see DosServices).
  bool DescribeDrive(uint8_t drive, DriveReport& report);

  // The reasons go to errors, standard error's own stream, written as it calls for (its
  // encoding, how its paths are shown). Until told, they go nowhere.
  void ReasonsIn(const OwnStream& errors) { reasons_ = errors; }

  // Why the file that facts describe may not be written (the -F file, or any file a command
  // is about to write), "" when it may: a block device (writing a text dump onto a disk
  // destroys it), a drive's own image (see DriveOfFile), or a file that is not empty while
  // a drive is a block device whose make-up cannot be worked out. Asked before the file is
  // opened and again of the opened file, in case its name changed in between. The reason
  // says what writer would do to the image.
  std::string OutputFileRefusal(const FileFacts& file, FileWriter writer = FileWriter::Dump);
  // The same for the file that path names now; "" for a file yet to be made.
  std::string PathRefusal(const char* path, FileWriter writer = FileWriter::Dump);

  // The index of the drive whose own image file is: its file by any name or link (by
  // identity, or through an overlay), its device, or what lies behind it (see
  // DriveHost::IsBehind). -1 when it is no drive's; then unknown, when given, is the first
  // drive that cannot be seen behind (-1: none).
  int DriveOfFile(const FileFacts& file, int* unknown = nullptr);

  // Whether path names the image (or the device) of a drive, by any name or link.
  bool IsDriveImage(const char* path);

  // Whether word names a file or device that exists, not a directory (see DosServices).
  bool NamesFile(const char* word);
  // Whether word names a directory that exists.
  bool NamesDirectory(const char* word);

 private:
  struct Drive;

  Drive* Open(uint8_t index);
  void OpenImage(uint8_t index, Drive& d);
  bool UnpackImage(uint8_t index, Drive& d, OpenedFile& file);
  // Opens the disk of a D88 set that the drive's file is, when it is one; false when it is
  // not a set. Otherwise d.Image is the disk, or nothing (and why said) when there is none.
  bool OpenSetDisk(uint8_t index, Drive& d);
  void ReportSetting(uint8_t index, const Drive& d) const;
  // After the reason of name=value: that value ends in a blank, when it does, and how this
  // host sets it without; in parentheses when aside.
  void SayTrailingBlank(ErrorLine& line, const std::string& name, const std::string& value,
                        bool aside = true) const;
  void Report(uint8_t index, const Drive& d, const std::string& reason) const;
  // Why the drive of index does not exist, as a failure.
  Failure ProblemOf(uint8_t index) const;
  void SayProblem(ErrorLine& line, uint8_t index) const;
  // The host's words for its error numbers.
  ErrorWords HostWords() const;
  // Why a dump refuses the drive d (see ExplainRefusal), when it is no problem of ProblemOf.
  Failure RefusalOf(const Drive* d, Refusal why, uint16_t bytesPerSector) const;
  // The lines of the drive's sector sizes and where each runs.
  void SizeLines(uint8_t index, const Drive& d, DriveReport& report) const;

  std::unique_ptr<DriveHost> host_;
  std::array<std::unique_ptr<Drive>, kDriveLetters> drives_;
  uint8_t current_ = 0;
  uint64_t copyLimit_ = 0;
  OwnStream reasons_;
  int queried_ = -1;  // the drive index that the drive space last reported on
};

}  // namespace zonpel
