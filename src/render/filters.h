// The character column filters: they make a line's raw bytes printable in place.
#pragma once

#include <cstdint>

#include "core/run_state.h"

namespace zonpel {

// Each filter rewrites the first n bytes of text in place and puts a NUL at n.
void FilterAscii(LineText& text, uint16_t n);
void FilterShiftJis(LineText& text, uint16_t n);
void FilterJis(LineText& text, uint16_t n);

// Filters the 64 bytes at bytes as four lines of 16, each by itself as the filter of code
// does it, into text (bytes may be text's own), and puts a NUL at 64: a dump page's hex
// lines four at a time.
void FilterFourHexLines(CharCode code, const uint8_t* bytes, LineText& text);
// The same, as it runs on a processor without AVX2; for the tests, which check both ways.
void FilterFourHexLinesWithoutAvx2(CharCode code, const uint8_t* bytes, LineText& text);

// JIS X 0208 code (first byte high) to Shift_JIS (lead byte high).
uint16_t JisToShiftJis(uint16_t code);

}  // namespace zonpel
