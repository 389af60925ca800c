// The columns of Shift_JIS text at a terminal that takes Unicode: each code shows as one
// character that keeps the width of its bytes, so that the character column of a dump stays
// aligned on every host. A pair's character takes two columns ("あ"), or one and a blank
// after it ("± "); a pair with no character to show is "〓"; a byte from 0x80 up on its own
// is its one-column character ("ｱ") or U+FFFD. Widths come from East Asian Width, with the
// ambiguous characters (Greek, Cyrillic, box drawing, circled digits) counted narrow unless
// the user sets ZONPEL_AMBIGUOUS=wide. Each host encodes the characters its own way.
#pragma once

#include <cstdint>

namespace zonpel {

enum class AmbiguousWidth : uint8_t { Narrow, Wide };

// ZONPEL_AMBIGUOUS's value (nullptr when unset): "wide" counts ambiguous characters two
// columns wide; anything else, one.
AmbiguousWidth ReadAmbiguousWidth(const char* setting);

inline constexpr uint16_t kGeta = 0x3013;         // 〓, two columns like a pair
inline constexpr uint16_t kReplacement = 0xFFFD;  // one column like a single byte

// What a code shows as.
struct ShownCode {
  uint16_t CodePoint = 0;
  bool Blank = false;  // a blank follows: a pair whose character is one column wide
};

// Whether a code's character may reach a terminal: not a control character (C0 or C1: no
// sequence may), not private-use or a surrogate (no glyph of known width), not U+FFFD.
bool IsShownCharacter(uint32_t codePoint);

// A pair: lead a lead byte and trail a byte that can end a pair.
ShownCode ShowPair(uint8_t lead, uint8_t trail, AmbiguousWidth ambiguous);

// A byte from 0x80 up on its own, a lead byte without its trail byte among them: its
// character when that is narrow, else U+FFFD; one column whatever the ambiguous width.
uint16_t ShowSingle(uint8_t b);

}  // namespace zonpel
