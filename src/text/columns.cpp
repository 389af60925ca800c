// The column policy over the Shift_JIS and East Asian Width tables.
#include "text/columns.h"

#include <cstring>

#include "text/east_asian_width.h"
#include "text/shift_jis.h"

namespace zonpel {

// Maps Shift_JIS bytes to the code points that keep a dump's columns aligned. ShowPair and
// ShowSingle each look a code point up, pass it through IsShownCharacter and then weigh its East
// Asian Width. Only ShowPair takes the ambiguous width, which ReadAmbiguousWidth sets to wide on
// an exact, case-sensitive match.
AmbiguousWidth ReadAmbiguousWidth(const char* setting) {
  return setting != nullptr && std::strcmp(setting, "wide") == 0 ? AmbiguousWidth::Wide
                                                                 : AmbiguousWidth::Narrow;
}

bool IsShownCharacter(uint32_t codePoint) {
  if (codePoint < 0xA0) return false;
  if (codePoint >= 0xD800 && codePoint <= 0xF8FF) return false;
  return codePoint != kReplacement && codePoint <= 0xFFFF;
}

ShownCode ShowPair(uint8_t lead, uint8_t trail, AmbiguousWidth ambiguous) {
  uint16_t cp = ShiftJisPairCodePoint(lead, trail);
  if (!IsShownCharacter(cp)) return {kGeta, false};
  EastAsianWidth width = EastAsianWidthOf(cp);
  bool narrow = width == EastAsianWidth::Narrow ||
                (width == EastAsianWidth::Ambiguous && ambiguous == AmbiguousWidth::Narrow);
  return {cp, narrow};
}

uint16_t ShowSingle(uint8_t b) {
  // A lead byte on its own becomes 0, which IsShownCharacter refuses as below 0xA0, so it ends as
  // U+FFFD.
  uint16_t cp = IsShiftJisLead(b) ? 0 : ShiftJisSingleCodePoint(b);
  if (!IsShownCharacter(cp) || EastAsianWidthOf(cp) != EastAsianWidth::Narrow) return kReplacement;
  return cp;
}

}  // namespace zonpel
