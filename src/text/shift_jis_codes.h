// Shift_JIS text into the code points that a Unicode terminal or console shows, by the
// column policy of text/columns.h: one table of every code, built once, and one reader that
// takes the text a piece at a time. The hosts only encode what it gives (UTF-8 bytes,
// UTF-16 units), so that every host shows the same columns.
//
//   ShownCodes codes(AmbiguousWidth::Narrow);   ShiftJisReader reader;
//   reader.Put(codes, bytes, size, out);        // out.Byte(0x41), out.Code({0x3042, false})
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/columns.h"
#include "text/shift_jis.h"

namespace zonpel {

// What each code shows as.
class ShownCodes {
 public:
  explicit ShownCodes(AmbiguousWidth ambiguous);

  // The pair of lead (a lead byte) and trail (a byte that can end a pair).
  const ShownCode& Pair(uint8_t lead, uint8_t trail) const {
    return pairs_[ShiftJisLeadIndex(lead)][trail - kShiftJisTrailFirst];
  }
  // A byte from 0x80 up on its own, a lead byte with no trail byte after it among them.
  ShownCode Single(uint8_t b) const { return {singles_[b - 0x80], false}; }

 private:
  ShownCode pairs_[kShiftJisLeads][kShiftJisTrails] = {};
  uint16_t singles_[128] = {};
};

// Reads Shift_JIS text into codes. A lead byte at the end of one Put waits for the byte
// that the next Put starts with; Flush gives it on its own.
class ShiftJisReader {
 public:
  // Calls out.Byte(b) for each byte below 0x80 (ASCII and controls, which pass as they are)
  // and out.Code(shown) for each other code, in order.
  template <class Out>
  void Put(const ShownCodes& codes, const uint8_t* data, size_t size, Out& out) {
    for (size_t i = 0; i < size; ++i) {
      const uint8_t b = data[i];
      if (leadWaiting_) {
        leadWaiting_ = false;
        if (IsShiftJisTrail(b)) {
          out.Code(codes.Pair(lead_, b));
          continue;
        }
        // The lead byte had no partner; the byte after it stands for itself.
        out.Code(codes.Single(lead_));
      }
      if (b < 0x80) {
        out.Byte(b);
      } else if (IsShiftJisLead(b)) {
        leadWaiting_ = true;
        lead_ = b;
      } else {
        out.Code(codes.Single(b));
      }
    }
  }

  // A lead byte still waiting, on its own.
  template <class Out>
  void Flush(const ShownCodes& codes, Out& out) {
    if (!leadWaiting_) return;
    leadWaiting_ = false;
    out.Code(codes.Single(lead_));
  }

  // Whether a lead byte waits for its trail byte.
  bool LeadWaiting() const { return leadWaiting_; }

 private:
  bool leadWaiting_ = false;
  uint8_t lead_ = 0;
};

}  // namespace zonpel
