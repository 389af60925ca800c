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
// Shift_JIS characters. The line ends in LF, whatever the encoding. Every sentence goes
// through Say, so that it is translated and its values escaped in this one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/services.h"

namespace zonpel {

// One value of a sentence's placeholders {0} to {9}: zonpel's own text as it is (ASCII, or a
// Blank line's text, in the line's encoding already), a path, word or UTF-8 text from outside
// or from Tr (escaped and encoded as ErrorLine::Path does), a decimal or hexadecimal number,
// or the C library's text of an errno value.
struct Arg {
  enum class Kind : uint8_t { Own, Shown, Number, Hex, Errno };
  Kind What = Kind::Own;
  const char* Chars = "";
  uint64_t Value = 0;
  int Digits = 0;

  static Arg Own(const char* text) { return {Kind::Own, text, 0, 0}; }
  static Arg Shown(const char* text) { return {Kind::Shown, text, 0, 0}; }
  static Arg Number(uint64_t value) { return {Kind::Number, "", value, 0}; }
  static Arg Hex(uint32_t value, int digits) { return {Kind::Hex, "", value, digits}; }
  static Arg Errno(int error) { return {Kind::Errno, "", static_cast<uint64_t>(error), 0}; }
};

// A sentence worded as Say words it, with no "zonpel: ", for a piece of text that a line
// shows later as a value (the args must be printable ASCII).
std::string Piece(const char* sentence, std::initializer_list<Arg> args = {});

class ErrorLine {
 public:
  static constexpr size_t kMaxSize = 1024;  // longer lines end in "..."

  // A line that starts "zonpel: ", for the stream to (which Send writes it to).
  explicit ErrorLine(const OwnStream& to);
  // A line in encoding that goes nowhere: for building and looking at it.
  explicit ErrorLine(OwnEncoding encoding) : ErrorLine(OwnStream{nullptr, encoding}) {}

  // A sentence of zonpel's own, marked N_ where it is written: in the user's language (Tr),
  // each placeholder {N} (N from 0 to 9) replaced by args[N], shown as its kind calls for.
  // A placeholder with no arg is left out.
  ErrorLine& Say(const char* sentence, std::initializer_list<Arg> args = {});

  // zonpel's own text as it is: printable ASCII, or a Blank line's text in this line's
  // encoding.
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

  // A line in this one's encoding, with no "zonpel: " and nowhere to go: a piece that is
  // built first and put into this line as it is.
  ErrorLine Blank() const;

  // The line so far, without its line end.
  std::string_view View() const { return {text_, used_}; }
  // Writes the line and its LF to the stream in one Put; failures are ignored.
  void Send() const;

 private:
  ErrorLine(const OwnStream& to, bool prefixed);
  void Put(const char* bytes, size_t size);
  // zonpel's own text, UTF-8 (English or its translation), in the line's encoding.
  void PutOwn(const char* text, size_t size);

  OwnStream to_;
  bool cut_ = false;
  size_t used_ = 0;
  char text_[kMaxSize];
};

}  // namespace zonpel
