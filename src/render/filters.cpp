// The character column filters. Each one rewrites a line's raw bytes in place so that the
// column can be printed as it stands: bytes that are not shown become a period, and under
// JIS each pair of JIS X 0208 bytes becomes the Shift_JIS code of the same character.
// Nothing is carried from one line to the next, and the byte count never changes.
#include "render/filters.h"

namespace zonpel {

namespace {

constexpr uint8_t kPeriod = 0x2E;
// Neither trail position nor pair position: no pair is open. Positions run 0 to 64, so a
// value above every position serves as "none".
constexpr uint16_t kNone = 0xFFFF;

}  // namespace

void FilterAscii(LineText& text, uint16_t n) {
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t b = text[i];
    if (b < 0x20 || b > 0x7E) text[i] = kPeriod;
  }
  text[n] = 0;
}

void FilterShiftJis(LineText& text, uint16_t n) {
  // Where the trail byte of the pair opened by the last lead byte stands.
  uint16_t trail = kNone;
  for (uint16_t i = 0; i < n; ++i) {
    if (text[i] == 0x7F || text[i] < 0x20) text[i] = kPeriod;
    uint8_t b = text[i];
    if (b <= 0x3F || b >= 0xFD) {
      // Cannot be a trail byte: the lead byte that waited for it is not shown.
      if (trail == i) {
        text[i - 1] = kPeriod;
        trail = kNone;
      }
    } else if (b >= 0x81 && b <= 0x9F && trail != i) {
      trail = i + 1;
    }
    // Neither a lead byte just taken nor the trail byte of an open pair.
    if ((trail == kNone || trail < i) && text[i] >= 0x80) text[i] = kPeriod;
  }
  // A lead byte in the last position: its trail byte would be on the next line.
  if (trail == n) text[n - 1] = kPeriod;
  text[n] = 0;
}

void FilterJis(LineText& text, uint16_t n) {
  // Where the second byte of the pair opened by the last unpaired byte stands.
  uint16_t pair = kNone;
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t b = text[i];
    if (b <= 0x20 || b >= 0x7F) {
      text[i] = kPeriod;
    } else if (pair == i) {
      uint16_t sjis = JisToShiftJis(static_cast<uint16_t>(text[i - 1] << 8 | b));
      text[i - 1] = static_cast<uint8_t>(sjis >> 8);
      text[i] = static_cast<uint8_t>(sjis & 0xFF);
      // pair stays at i, so the next byte opens a new pair.
    } else {
      pair = i + 1;
    }
  }
  text[n] = 0;
}

uint16_t JisToShiftJis(uint16_t code) {
  if (code == 0x2121) return 0x8140;
  unsigned j1 = code >> 8;
  unsigned j2 = code & 0xFF;
  unsigned t = j2 + 0x1F;
  unsigned r;
  if (j1 & 1) {
    r = j1 >> 1;
  } else {
    r = (j1 >> 1) - 1;
    t += 0x5E;
  }
  if (t >= 0x7F) ++t;
  unsigned lead = r < 0x2F ? r + 0x71 : r + 0xB1;
  return static_cast<uint16_t>(lead * 256 + t);
}

}  // namespace zonpel
