// One line of zonpel's own on standard error, beside the Shift_JIS messages on standard
// output, such as
//
//   zonpel: A: /disks/b\xE4d.img: No such file or directory
//
// The text is English. A path is shown as it is where its bytes are printable, and escaped
// as \xHH where they are not, so a file name cannot send controls to the terminal; on a
// UTF-8 console its well-formed UTF-8 characters stay, otherwise the line is plain ASCII.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zonpel {

class ErrorLine {
 public:
  static constexpr size_t kMaxSize = 1024;  // longer lines end in "..."

  // A line that starts "zonpel: ". utf8: the console is UTF-8.
  explicit ErrorLine(bool utf8);

  // zonpel's own text, printable ASCII.
  ErrorLine& Text(const char* text);
  // A path or other bytes from outside, escaped where not printable.
  ErrorLine& Path(const char* path);
  ErrorLine& Number(uint64_t value);
  // value as digits capital hexadecimal digits, with leading zeros.
  ErrorLine& Hex(uint32_t value, int digits);
  // The C library's text for an errno value, such as "No such file or directory".
  ErrorLine& Reason(int error);
  // A drive letter and colon ("A:") for a drive index of 0 to 25, else "drive 204:".
  ErrorLine& Drive(uint8_t index);

  // The line so far, without its line end.
  std::string_view View() const { return {text_, used_}; }
  // Writes the line and its line end to standard error in one write; failures are ignored.
  void Send() const;

 private:
  void Put(const char* bytes, size_t size);

  bool utf8_;
  bool cut_ = false;
  size_t used_ = 0;
  char text_[kMaxSize];
};

}  // namespace zonpel
