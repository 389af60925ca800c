// The DOS services that zonpel uses, as one interface. zonpel reaches disks,
// keyboard, console and output file only through it; the host layer implements it over
// disk images, tests put fakes behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/text_stream.h"

namespace zonpel {

// The terminal of a full-screen run (console/terminal.h).
class Terminal;

// What QueryDriveSpace returns. SectorsPerCluster 0xFFFF means no such drive.
struct DriveSpace {
  uint16_t SectorsPerCluster;
  uint16_t FreeClusters;
  uint16_t BytesPerSector;
  uint16_t TotalClusters;
};

inline constexpr uint16_t kNoSuchDrive = 0xFFFF;

// How zonpel's own text (--help, --version, the lines on standard error) is written on one
// stream; text/own_text.h chooses it from the locale, text/error_line.h writes in it.
enum class OwnEncoding : uint8_t { Utf8, ShiftJis, Ascii };

// A stream for zonpel's own text: its bytes go out as they are ("\n" stays LF), in one Put
// per line or text. No sink: the text goes nowhere.
struct OwnStream {
  ByteSink* Sink = nullptr;
  OwnEncoding Encoding = OwnEncoding::Ascii;
  // The host's paths put a backslash between their names, and no name holds one (Windows):
  // a backslash in a path is shown as it is, not escaped as \\.
  bool BackslashPaths = false;
};

// Which test of the drive geometry refused a drive.
enum class Refusal : uint8_t {
  NoSuchDrive,     // the drive space reported that there is no such drive
  NothingRead,     // forced mode: the read of sector 0 delivered nothing
  NoSectorSize,    // the drive space reported 0 bytes per sector
  SectorTooLarge,  // the sectors are larger than the SectorBuffer
};

// What a read of logical sectors beyond the dump's 16-bit reach did (--map and --find).
enum class SectorStatus : uint8_t {
  Ok,
  Failed,   // the sector is there but its read failed (what arrived is delivered)
  PastEnd,  // the sector lies past the end of the drive
  NoDrive,  // there is no such drive
};

struct SectorsRead {
  SectorStatus Status = SectorStatus::NoDrive;
  size_t Delivered = 0;  // bytes at the start of the buffer, also when the read failed
  uint32_t Whole = 0;    // the sectors read without fault (before the one that failed)
  // Failed: the bytes that the sector which failed holds, and which failure it was (the
  // same number for the same reason, so that a run of them is told once).
  uint32_t FailedSize = 0;
  uint32_t Reason = 0;
};

// One line of what a drive is (--info): a name that a script can pick, and its value.
struct InfoLine {
  std::string Name;
  std::string Value;  // as the disk or the command line has it: escaped when shown
};

// What the drive table found a drive to be, for --info and --raw.
struct DriveReport {
  // How it was opened, outermost first, its container's own header, its partition table,
  // its logical sectors and their sizes.
  std::vector<InfoLine> Lines;
  // One line a track, for a container that stores sector IDs.
  std::vector<InfoLine> Tracks;
  uint64_t Sectors = 0;  // its logical sectors
  // The logical sectors that a plain image of it holds: all of them, but for the tracks
  // after a DIM's last stored one, which no disk of its media has.
  uint64_t PlainSectors = 0;
  // Why a dump refuses it, "" when it does not.
  std::string Refusal;
};

// An output file that takes its name only when whole: its bytes go to a temporary file in
// the name's directory, and Commit gives that file the name, replacing what the name held.
// Destroyed uncommitted, or when the process is interrupted, it leaves nothing behind.
class WholeFile : public ByteSink {
 public:
  // Gives the file its name. False (standard error has said why) when a write failed or the
  // file cannot take the name; the temporary file is then gone too.
  virtual bool Commit() = 0;
};

// The disk half of the services: sectors, the drive space, why a drive is refused, and
// which words name files. The drive table serves it on every host.
class DiskServices {
 public:
  virtual ~DiskServices() = default;

  // Reads count logical sectors from first on, drive 0 = A:, into buffer, never past
  // bufferSize. Returns 0 for success and 1 for failure; a failed read may still have
  // delivered bytes at the start of the buffer. Bytes after the delivered ones stay as they
  // were.
  virtual int AbsoluteDiskRead(uint8_t drive, uint16_t first, uint16_t count, uint8_t* buffer,
                               size_t bufferSize) = 0;

  // Drive number 1 = A:, 0 = the current drive. An invalid or unreadable drive returns
  // SectorsPerCluster 0xFFFF and zeros.
  virtual DriveSpace QueryDriveSpace(uint8_t driveNumber) = 0;

  // The drive was refused (why: which test refused it; bytesPerSector: the size found).
  // Standard error says why, as far as the services know; standard output is not touched.
  virtual void ExplainRefusal(uint8_t /*drive*/, Refusal /*why*/, uint16_t /*bytesPerSector*/) {}

  // The dump stops early because the read of sector failed. Standard error names the sector
  // and why its read failed, so that the user knows the dump is short.
  virtual void ExplainEndOfDump(uint8_t /*drive*/, uint16_t /*sector*/) {}

  // Reads count logical sectors of drive (0 = A:) from first on, 32-bit, one after another
  // into buffer, never past bufferSize; stops at the first read that fails. The dump keeps
  // to AbsoluteDiskRead; the map and the search read the whole drive through this.
  virtual SectorsRead ReadSectors(uint8_t /*drive*/, uint32_t /*first*/, uint32_t /*count*/,
                                  uint8_t* /*buffer*/, size_t /*bufferSize*/) {
    return {};
  }

  // Reads of count sectors from sector on by ReadSectors failed alike (reason: the Reason
  // that they gave), and zeros take their place in a plain image: standard error names
  // them and says why.
  virtual void ExplainZeroedSectors(uint8_t /*drive*/, uint32_t /*sector*/, uint32_t /*count*/,
                                    uint32_t /*reason*/) {}

  // Fills report with what drive (0 = A:) is. False when there is no such drive (nothing
  // said yet: ExplainRefusal says why).
  virtual bool DescribeDrive(uint8_t /*drive*/, DriveReport& /*report*/) { return false; }

  // Why the file path may not be written by a command (--copy's files), "" when it may: the
  // -F rule of the dump (a block device, a drive's own image or what lies behind one).
  virtual std::string WriteRefusal(const char* /*path*/) { return ""; }

  // Whether word names a file or device that exists (not a directory): a first word that
  // is meant as an image rather than a drive letter.
  virtual bool NamesFile(const char* /*word*/) { return false; }
  // Whether word names a directory that exists: a first word that is meant as the image.
  virtual bool NamesDirectory(const char* /*word*/) { return false; }
};

// The console half: standard output and standard error, the key wait, output files. Each
// host's console serves it.
class ConsoleServices {
 public:
  virtual ~ConsoleServices() = default;

  // Discards typed-ahead keys, then waits for one key without echo and discards it.
  // Standard output is flushed first, so a prompt is on screen.
  virtual void WaitKey() = 0;

  // Standard output, a text stream.
  virtual TextStream& Console() = 0;

  // Opens name for writing as a text stream (created, or emptied when it exists).
  // Returns nullptr when the file cannot be created.
  virtual TextStream* OpenOutputFile(const char* name) = 0;

  // Flushes and closes a stream that OpenOutputFile gave. Returns false when its bytes did
  // not all reach the file.
  virtual bool CloseOutputFile(TextStream* stream) = 0;

  // Creates the output file name as a WholeFile. nullptr (standard error has said why) when
  // it cannot be made, or when name may not be replaced: a block device, a drive's image or
  // what lies behind one, a directory, or anything else but a regular file.
  virtual std::unique_ptr<WholeFile> CreateWholeFile(const char* /*name*/) { return nullptr; }

  // Standard output's bytes exactly as they are put (an image, not text), after everything
  // written to Console() so far, which is flushed first.
  virtual ByteSink* OutputBytes() { return nullptr; }
  // Whether standard error is a terminal (or console), where a progress line may be drawn.
  virtual bool ErrorsAtTerminal() { return false; }
  // The columns of the terminal (or console) that standard error is, 80 where it does not
  // tell: a progress line narrower than that never wraps.
  virtual int ErrorColumns() { return 80; }

  // Standard output for zonpel's own text, after everything written to Console() so far
  // (which is flushed first). A failing write there fails the run as one to Console() does.
  virtual OwnStream OwnOutput() { return {}; }
  // Standard error, in the encoding that its own stream calls for.
  virtual OwnStream OwnErrors() { return {}; }
  // The width in columns of the terminal (or console) that standard output is, where it
  // draws the colours of ANSI escape sequences; 0 when it is none (a file, a pipe) or draws
  // no colours.
  virtual int TerminalColumns() { return 0; }

  // The terminal of standard input and output for a full-screen run (--view); nullptr on a
  // host that has none. The services keep it.
  virtual Terminal* ScreenTerminal() { return nullptr; }
};

// Both halves, as the dump pass and the commands reach them: zonpel reaches disks,
// keyboard, console and output files only through these.
class DosServices : public DiskServices, public ConsoleServices {};

}  // namespace zonpel
