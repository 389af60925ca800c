// What --list and --copy say of their own on standard error, as values (a code and its
// fields), worded in one table: the entries skipped, written with zeros or renamed, the
// writes that failed, the -F folder refused, the progress line and the summary.
//
//   A: /DOC/MEMO.TXT: bytes 512-1023 lie past the end of its chain; they are written as zeros
//   A: copied 3 files (1200 bytes); 1 skipped
#pragma once

#include <cstdint>
#include <string>

#include "core/host_files.h"

namespace zonpel {

enum class FilesFaultCode : uint8_t {
  NoSuchPath,          // Path is not on the drive
  RenamedUnsafe,       // Path is written as Other: its name holds what the host's may not
  RenamedTaken,        // Path is written as Other: another entry has its name
  ZerosUnread,         // Path's bytes From to To (sector Sector) cannot be read: zeros
  ZerosPastChain,      // Path's bytes From to To lie past its chain's end: zeros
  DeletedDirectory,    // Path is a deleted directory, not recovered
  DeletedReused,       // Path is deleted, and its clusters are no longer all free
  NotWrittenTo,        // Path is not written to Other (a host path), for Reason
  HostSkipped,         // Path is skipped for Reason (the host's)
  CannotWrite,         // Path cannot be written: Reason
  CannotWriteStops,    // Path cannot be written: Reason; the copy stops
  LinkToDirectory,     // Other, where Path would go, is a link to a directory
  CannotWriteOutput,   // Path cannot be written to standard output: Reason
  OutputOnePath,       // -F- with more than one PATH
  OutputIsDirectory,   // -F- with Path a directory
  FolderRefused,       // the -F folder Other is refused: Reason
  FolderNotDirectory,  // the -F folder Other is no directory
};

struct FilesFault {
  FilesFaultCode Code = FilesFaultCode::NoSuchPath;
  std::string Path = "";    // on the disk, escaped
  std::string Other = "";   // a host path, a new name or the -F folder, escaped
  std::string Reason = "";  // worded already: the host's text, a refusal (HostReason)
  uint64_t From = 0, To = 0;
  uint32_t Sector = 0;
};

// The line of fault in the user's language (UTF-8, no line end, no "zonpel: ", no drive).
std::string FilesFaultLine(const FilesFault& fault);

// Why a host write failed: zonpel's words for a name that is there already and a full
// disk, else hostText (the host's own text of its error number).
std::string HostReason(HostWrite what, const std::string& hostText);

// What a copy did, for its last line.
struct CopySummary {
  uint64_t Files = 0, Bytes = 0;  // copied whole
  uint64_t Skipped = 0, Filled = 0, Renamed = 0;
  bool Stopped = false;
};

// The summary line: the files and bytes copied, then a clause for each count that is not
// 0 and for a copy that stopped, each a sentence of its own joined as the language joins
// them.
std::string SummaryLine(const CopySummary& summary);

// The progress line: files and bytes copied of those to copy.
std::string ProgressLine(uint64_t files, uint64_t totalFiles, uint64_t bytes, uint64_t totalBytes);

// The English sentence of a code, with its placeholders: for the catalogs and the tests.
const char* FilesFaultSentence(FilesFaultCode code);

}  // namespace zonpel
