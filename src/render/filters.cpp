// STUB: to be written.
#include "render/filters.h"

namespace zonpel {

void FilterAscii(LineText& text, uint16_t n) { text[n] = 0; }
void FilterShiftJis(LineText& text, uint16_t n) { text[n] = 0; }
void FilterJis(LineText& text, uint16_t n) { text[n] = 0; }
uint16_t JisToShiftJis(uint16_t code) { return code; }

}  // namespace zonpel
