// The character column filters: they make a line's raw bytes printable in place.
#pragma once

#include <cstdint>

#include "core/run_state.h"

namespace zonpel {

// Each filter rewrites the first n bytes of text in place and puts a NUL at n.
void FilterAscii(LineText& text, uint16_t n);
void FilterShiftJis(LineText& text, uint16_t n);
void FilterJis(LineText& text, uint16_t n);

// JIS X 0208 code (first byte high) to Shift_JIS (lead byte high).
uint16_t JisToShiftJis(uint16_t code);

}  // namespace zonpel
