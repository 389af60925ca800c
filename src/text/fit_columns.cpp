// zonpel's own text fitted to a terminal's columns.
#include "text/fit_columns.h"

#include <cstdint>

#include "text/east_asian_width.h"
#include "text/utf8.h"

namespace zonpel {

size_t FitColumns(std::string& text, size_t columns) {
  size_t at = 0, used = 0;
  while (at < text.size()) {
    uint32_t cp = 0;
    size_t size =
        Utf8CharAt(reinterpret_cast<const uint8_t*>(text.data()) + at, text.size() - at, cp);
    if (size == 0) size = 1;
    // Ambiguous as two: a line that is too short never wraps.
    const size_t need = cp >= 0x80 && EastAsianWidthOf(cp) != EastAsianWidth::Narrow ? 2 : 1;
    if (used + need > columns) break;
    used += need;
    at += size;
  }
  text.resize(at);
  return used;
}

size_t FitShiftJisColumns(std::string& text, size_t columns) {
  size_t at = 0;
  while (at < text.size()) {
    const uint8_t b = static_cast<uint8_t>(text[at]);
    const size_t size = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
    if (at + size > columns || at + size > text.size()) break;
    at += size;
  }
  text.resize(at);
  return at;
}

}  // namespace zonpel
