// The table of every code, from the column policy.
#include "text/shift_jis_codes.h"

namespace zonpel {

// Fills both tables once, so that Pair and Single only index them.
ShownCodes::ShownCodes(AmbiguousWidth ambiguous) {
  for (unsigned b = 0x80; b <= 0xFF; ++b) singles_[b - 0x80] = ShowSingle(static_cast<uint8_t>(b));
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsShiftJisLead(static_cast<uint8_t>(lead))) continue;
    for (unsigned trail = kShiftJisTrailFirst; trail <= 0xFC; ++trail) {
      // A byte that ends no pair keeps its empty entry; ShiftJisReader tests the trail byte before
      // it calls Pair, so it does not read one.
      if (!IsShiftJisTrail(static_cast<uint8_t>(trail))) continue;
      pairs_[ShiftJisLeadIndex(static_cast<uint8_t>(lead))][trail - kShiftJisTrailFirst] =
          ShowPair(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail), ambiguous);
    }
  }
}

}  // namespace zonpel
