// The UTF-8 form of one code point, the one encoder that zonpel's sinks, member names and
// map names all use; and the well-formed characters of UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zonpel {

// Writes the UTF-8 of cp to out (room for 4 bytes) and returns its size. A surrogate or a
// value past U+10FFFF has no UTF-8 form and is written as U+FFFD.
inline size_t EncodeUtf8(uint32_t cp, uint8_t* out) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out[0] = static_cast<uint8_t>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
    out[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
    out[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
  out[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
  return 4;
}

// Appends the UTF-8 of cp to out, as EncodeUtf8 writes it.
inline void AppendUtf8(std::string& out, uint32_t cp) {
  uint8_t bytes[4];
  out.append(reinterpret_cast<const char*>(bytes), EncodeUtf8(cp, bytes));
}

// The length of the well-formed UTF-8 character at p (at most left bytes), its code point
// in codePoint; 0 for none: a byte that starts none, a character cut short, an overlong
// form, a surrogate.
size_t Utf8CharAt(const uint8_t* p, size_t left, uint32_t& codePoint);

// The bytes of a UTF-8 character whose first byte is lead (2 to 4), 1 for any byte that
// starts none: what a key's bytes are waited for by.
inline size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Whether the size bytes at p are well-formed UTF-8 throughout.
bool IsUtf8Text(const uint8_t* p, size_t size);

// Whether code point c must never reach a terminal as it is, wherever zonpel shows text of
// outside: C0, DEL and C1 controls, and the characters that reorder or hide text (bidi
// overrides and isolates, zero-width ones, the line and paragraph separators, U+FEFF).
inline bool MustEscape(uint32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace zonpel
