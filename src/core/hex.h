// Hexadecimal as zonpel writes it everywhere: capital digits, the escape \xHH of a byte, a
// value in at least so many digits.
//
//   HexText(0x1A, 4) == "001A"   HexText(0x12345, 4) == "12345"   EscapeByte(0x1B) "\x1B"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zonpel {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes value as exactly digits capital hexadecimal digits (its low ones, leading zeros)
// at out; returns the end.
inline char* PutHex(char* out, uint32_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[i] = kHexDigits[value & 0x0F];
  return out + digits;
}

// The four characters \xHH of byte b.
inline constexpr size_t kEscapeSize = 4;
inline char* PutEscape(char* out, uint8_t b) {
  out[0] = '\\';
  out[1] = 'x';
  return PutHex(out + 2, b, 2);
}

// value in capital hexadecimal digits, at least minDigits of them (leading zeros).
inline std::string HexText(uint32_t value, int minDigits) {
  int digits = 1;
  while (digits < 8 && (value >> (4 * digits)) != 0) ++digits;
  if (digits < minDigits) digits = minDigits;
  char text[8];
  return std::string(text, PutHex(text, value, digits > 8 ? 8 : digits));
}

}  // namespace zonpel
