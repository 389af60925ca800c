// The well-formed characters of UTF-8 text.
#include "text/utf8.h"

namespace zonpel {

// Decodes one character strictly and, by stepping from character to character, checks a whole
// text, where no bytes at all pass. p[0] is read before left is looked at, so left must be at
// least 1.
size_t Utf8CharAt(const uint8_t* p, size_t left, uint32_t& codePoint) {
  uint8_t b = p[0];
  size_t len;
  uint32_t cp;
  if (b < 0x80) {
    len = 1, cp = b;
  } else if (b >= 0xC2 && b <= 0xDF) {
    len = 2, cp = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, cp = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, cp = b & 0x07u;
  } else {
    return 0;
  }
  if (len > left) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3Fu);
  }
  // By length: E0 80 80 decodes to 0, below 0x800, and is refused as overlong.
  static constexpr uint32_t kLowest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLowest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  codePoint = cp;
  return len;
}

bool IsUtf8Text(const uint8_t* p, size_t size) {
  while (size > 0) {
    uint32_t cp;
    size_t len = Utf8CharAt(p, size, cp);
    if (len == 0) return false;
    p += len;
    size -= len;
  }
  return true;
}

}  // namespace zonpel
