// The character column filters. Each one rewrites a line's raw bytes in place so that the
// column can be printed as it stands: bytes that are not shown become a period, and under
// JIS each pair of JIS X 0208 bytes becomes the Shift_JIS code of the same character.
// Nothing is carried from one line to the next, and the byte count never changes.
#include "render/filters.h"

namespace zonpel {

namespace {

constexpr uint8_t kPeriod = 0x2E;
// No pair position: no pair is open. Positions run 0 to 64, so a value above every position
// serves as "none".
constexpr uint16_t kNone = 0xFFFF;

// The Shift_JIS filter runs on two states: whether the byte before stands as a lead byte
// waiting for its trail byte here. For each state and byte value one table entry gives the
// byte to keep here, whether the waiting lead byte is given up (it becomes a period), and
// the next state; a line then costs one lookup per byte, with no branch on the byte's kind.
constexpr uint16_t kKeepMask = 0x00FF;
constexpr uint16_t kDropLead = 0x0100;
constexpr uint16_t kLeadOpen = 0x0200;

constexpr uint16_t ShiftJisStep(bool leadWaiting, uint8_t b) {
  if (b < 0x20 || b == 0x7F) b = kPeriod;
  bool canTrail = b > 0x3F && b < 0xFD;
  if (leadWaiting) {
    // The pair stands whenever this byte can be a trail byte, whatever else it could be.
    if (canTrail) return b;
    return kDropLead | (b >= 0x80 ? kPeriod : b);
  }
  if (b >= 0x81 && b <= 0x9F) return kLeadOpen | b;
  return b >= 0x80 ? kPeriod : b;
}

struct ShiftJisTable {
  uint16_t steps[2][256];
};

constexpr ShiftJisTable MakeShiftJisTable() {
  ShiftJisTable t{};
  for (int state = 0; state < 2; ++state)
    for (int b = 0; b < 256; ++b)
      t.steps[state][b] = ShiftJisStep(state == 1, static_cast<uint8_t>(b));
  return t;
}

constexpr ShiftJisTable kShiftJis = MakeShiftJisTable();

}  // namespace

void FilterAscii(LineText& text, uint16_t n) {
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t b = text[i];
    // One unsigned comparison for 0x20 to 0x7E, so that the loop needs no branch.
    text[i] = static_cast<uint8_t>(b - 0x20) < 0x5F ? b : kPeriod;
  }
  text[n] = 0;
}

void FilterShiftJis(LineText& text, uint16_t n) {
  unsigned leadWaiting = 0;
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t b = text[i];
    uint16_t step = kShiftJis.steps[leadWaiting][b];
    text[i] = static_cast<uint8_t>(step & kKeepMask);
    // Only a waiting lead byte can be dropped, so i is at least 1 here.
    if (step & kDropLead) text[i - 1] = kPeriod;
    // The same as the entry's kLeadOpen, worked out without waiting for the table: a byte
    // from 0x81 to 0x9F opens a pair unless it is the trail byte of one.
    leadWaiting = (static_cast<uint8_t>(b - 0x81) < 0x1F) & (leadWaiting ^ 1);
  }
  // A lead byte in the last position: its trail byte would be on the next line.
  if (leadWaiting) text[n - 1] = kPeriod;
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
