// zonpel --map and zonpel --find: the drive opened as for a dump, and the lines they
// write.
//
//   zonpel --map A: [PATH] [--picture] [-Bhex] [-Ehex] [-Lhex]
//   zonpel --find A: TEXT [-Bhex] [-Ehex] [-Lhex] [-0|-1|-2]
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/services.h"
#include "volume/name_text.h"

namespace zonpel {

// Where the commands' own text goes (UTF-8, LF line ends); the host picks the encoding.
class TextOut {
 public:
  virtual ~TextOut() = default;
  // Text for standard output: UTF-8, or where ShiftJis(false) the stream's Shift_JIS bytes.
  virtual void Write(std::string_view text) = 0;
  // One line on standard error; "zonpel: " is put before it.
  virtual void Error(const std::string& line) = 0;
  // Whether the picture may colour its letters (standard output is a terminal, and colours
  // are not turned off), and the width in columns (80 when it is not a terminal).
  virtual bool Colours() const { return false; }
  virtual int Columns() const { return 80; }
  // Whether standard output (errors: standard error) writes Shift_JIS: Write then takes its
  // bytes, and a long name shows '?' for each character that Shift_JIS lacks.
  virtual bool ShiftJis(bool /*errors*/) const { return false; }
};

inline constexpr uint8_t kDriveLetters = 26;

// What the words after --map or --find asked for (main reads them by the option table).
struct MapRequest {
  bool Find = false;
  uint8_t Drive = kDriveLetters;  // 0 for A; kDriveLetters for a word that names no drive
  const char* Word = nullptr;     // PATH or TEXT
  bool Picture = false;
  uint32_t First = 0;
  bool HasLast = false, HasCount = false;
  uint32_t Last = 0, Count = 0;
  char Code = '1';  // '0', '1' or '2', as -0, -1 or -2
};

// Runs --map or --find as request asks. Returns the exit status: 0 found (or mapped), 1
// nothing found (or a PATH that is not there), 2 a refused drive.
int RunMapCommand(DiskServices& dos, TextOut& out, Charset& charset, const MapRequest& request);

}  // namespace zonpel
