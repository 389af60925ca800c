// The reverse of zonpel's Shift_JIS table: the code of a character.
#include "text/shift_jis.h"

namespace zonpel {

namespace {

// By code point below U+10000: its Shift_JIS code, 0 for none.
struct ReverseTable {
  uint16_t Codes[0x10000] = {};

  ReverseTable() {
    for (unsigned b = 0x80; b <= 0xFF; ++b) {
      uint16_t c = ShiftJisSingleCodePoint(static_cast<uint8_t>(b));
      if (c != 0 && Codes[c] == 0) Codes[c] = static_cast<uint16_t>(b);
    }
    static constexpr uint8_t kLast[] = {0xED, 0xEE};
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (IsShiftJisLead(static_cast<uint8_t>(lead)) && lead != kLast[0] && lead != kLast[1]) {
        Take(lead);
      }
    }
    for (uint8_t lead : kLast) Take(lead);
  }

  void Take(unsigned lead) {
    for (unsigned t = kShiftJisTrailFirst; t <= 0xFC; ++t) {
      uint16_t c = ShiftJisPairCodePoint(static_cast<uint8_t>(lead), static_cast<uint8_t>(t));
      if (c != 0 && Codes[c] == 0) Codes[c] = static_cast<uint16_t>(lead << 8 | t);
    }
  }
};

}  // namespace

uint16_t ShiftJisCodeOf(uint32_t codePoint) {
  if (codePoint < 0x80 || codePoint > 0xFFFF) return 0;
  static const ReverseTable table;  // 128 KiB, not on the heap
  return table.Codes[codePoint];
}

}  // namespace zonpel
