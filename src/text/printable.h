// Which code points stand on a terminal as a character of their own: letters, digits,
// punctuation, symbols and the spaces, from a table that zonpel carries
// (printable_table.cpp, made by make_printable.py from the Unicode data). Everything else
// (controls, format characters such as the bidirectional overrides, combining marks,
// private use, unassigned) could move, hide or overlay what the screen shows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zonpel {

struct PrintableRange {
  uint32_t First;
  uint32_t Last;
};
extern const PrintableRange kPrintableRanges[];
extern const size_t kPrintableRangeCount;

// Whether code point is a character that a terminal draws by itself.
bool IsPrintableCodePoint(uint32_t codePoint);

}  // namespace zonpel
