// The names of a FAT directory as text: long names (UTF-16) and short names (Shift_JIS)
// into UTF-8, control characters escaped, and the comparison of a name with a word of a
// path that a user typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace zonpel {

// Converts text between Shift_JIS and UTF-8 for the map and the search.
class Charset {
 public:
  virtual ~Charset() = default;
  // Appends the UTF-8 of Shift_JIS bytes to out; a byte or pair with no character becomes
  // U+FFFD.
  virtual void FromShiftJis(const uint8_t* bytes, size_t size, std::string& out) = 0;
  // The Shift_JIS of UTF-8 text; false when some character has none (out then holds '?'
  // in its place).
  virtual bool ToShiftJis(std::string_view utf8, std::string& out) = 0;
};

// Shift_JIS by zonpel's own table (text/shift_jis.h), the same on every host.
class ShiftJisCharset : public Charset {
 public:
  void FromShiftJis(const uint8_t* bytes, size_t size, std::string& out) override;
  bool ToShiftJis(std::string_view utf8, std::string& out) override;
};

// Appends name (UTF-8) to out with every control character (C0, DEL, C1), every format or
// separator character that changes how a terminal shows a line (bidirectional overrides and
// isolates, zero-width characters, the line and paragraph separators, U+FEFF) and every '/'
// and '\' as the \xHH of its bytes, so that a name can neither move the terminal nor split
// a path; a whole path (separators true) keeps its '/' and '\'. shiftJisOnly: each other
// character that Shift_JIS lacks becomes '?', as a Shift_JIS stream shows a long name.
void AppendEscaped(std::string_view name, std::string& out, bool separators = false,
                   bool shiftJisOnly = false);

// Appends a short name's Shift_JIS bytes to out as they are, but a control byte and a '/'
// or '\' that is no trail byte of a pair as \xHH, as AppendEscaped shows them.
void AppendShortNameBytes(std::string_view bytes, std::string& out);

// AppendEscaped escapes wherever it stands a code point that text/utf8.h's MustEscape names.

// Whether a name of the disk (UTF-8) is the word a user typed: the same, ASCII letters in
// either case.
bool SameName(std::string_view name, std::string_view word);

}  // namespace zonpel
