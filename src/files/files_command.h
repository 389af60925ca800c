// zonpel --list and zonpel --copy: the files of a FAT volume, listed or taken off the disk
// onto the host, the drive opened as for a dump and never written to.
//
//   zonpel --list A: [PATH] [-a]
//   zonpel --copy A: PATH... [-Fdir] [-a]
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/host_files.h"
#include "core/services.h"
#include "text/worded.h"
#include "volume/name_text.h"

namespace zonpel {

// Where the commands' own text goes (UTF-8, LF line ends); the host picks the encoding.
class FilesOut {
 public:
  virtual ~FilesOut() = default;
  virtual void Write(std::string_view utf8) = 0;
  // One line on standard error; "zonpel: " is put before it.
  virtual void Error(const std::string& line) = 0;
  // Text for standard error as it is (a progress line that "\r" redraws).
  virtual void Progress(std::string_view utf8) = 0;
};

inline constexpr uint8_t kFilesDriveLetters = 26;

// What the words after --list or --copy asked for (main reads them by the option table).
struct FilesRequest {
  bool Copy = false;
  uint8_t Drive = kFilesDriveLetters;  // 0 for A; kFilesDriveLetters for no drive
  std::vector<std::string> Paths;      // --list: at most one
  bool All = false;                    // -a: deleted entries too
  std::string Folder = ".";            // -F: the host folder; "-" for standard output
};

// What the host's names are written in: UTF-8, or Shift_JIS (a Shift_JIS locale, or
// ZONPEL_CONSOLE=sjis).
enum class NameEncoding : uint8_t { Utf8, ShiftJis };

// Runs --list. Returns the exit status: 0; 1 when a fault of the volume was met or PATH is
// not there; 2 for a refused drive.
int RunList(DosServices& dos, FilesOut& out, Charset& charset, const FilesRequest& request);

// Runs --copy onto host. Returns the exit status: 0 when everything was copied whole; 1
// when anything was skipped, written as zeros, or a fault was met, or a write failed; 2 for
// a refused drive or a request that cannot be done (-F- for a directory, an -F that may not
// be written to).
int RunCopy(DosServices& dos, FilesOut& out, Charset& charset, HostFiles& host, NameEncoding names,
            const FilesRequest& request);

}  // namespace zonpel
