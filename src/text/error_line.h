// One line of zonpel's own on standard error, beside the Shift_JIS messages on standard
// output, such as
//
//   zonpel: A: /disks/b\xE4d.img: No such file or directory
//
// The one message builder of both hosts and of everything above them. The text is English.
// A path, a name or a word from the command line is shown as it is where its bytes are
// printable in the stream's encoding, and escaped as \xHH where they are not, so that
// nothing from outside can send controls to the terminal: in UTF-8 its well-formed UTF-8
// characters stay; in ASCII printable ASCII only; in Shift_JIS a text that is UTF-8
// throughout (a member name, a path on a UTF-8 system) is converted to Shift_JIS, each
// character that Shift_JIS lacks escaped, and any other text keeps its well-formed
// Shift_JIS characters. The line ends in LF, whatever the encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/services.h"

namespace zonpel {

class ErrorLine {
 public:
  static constexpr size_t kMaxSize = 1024;  // longer lines end in "..."

  // A line that starts "zonpel: ", for the stream to (which Send writes it to).
  explicit ErrorLine(const OwnStream& to);
  // A line in encoding that goes nowhere: for building and looking at it.
  explicit ErrorLine(OwnEncoding encoding) : ErrorLine(OwnStream{nullptr, encoding}) {}

  // zonpel's own text, printable ASCII.
  ErrorLine& Text(const char* text);
  // A path, name or word from outside, escaped where not printable.
  ErrorLine& Path(const char* path);
  ErrorLine& Number(uint64_t value);
  // value as digits capital hexadecimal digits, with leading zeros.
  ErrorLine& Hex(uint32_t value, int digits);
  // The C library's text for an errno value, such as "No such file or directory".
  ErrorLine& Reason(int error);
  // A drive letter and colon ("A:") for a drive index of 0 to 25; for any other index,
  // which is no drive, "no drive:" (an index is zonpel's own number, never shown).
  ErrorLine& Drive(uint8_t index);

  // The line so far, without its line end.
  std::string_view View() const { return {text_, used_}; }
  // Writes the line and its LF to the stream in one Put; failures are ignored.
  void Send() const;

 private:
  void Put(const char* bytes, size_t size);

  OwnStream to_;
  bool cut_ = false;
  size_t used_ = 0;
  char text_[kMaxSize];
};

}  // namespace zonpel
