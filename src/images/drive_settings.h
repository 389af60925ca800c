// The decimal settings of a drive (ZONPEL_SECTOR_SIZE_X, ZONPEL_PARTITION_X,
// ZONPEL_OFFSET_X), read the same way by every host.
#pragma once

#include <cstdint>

namespace zonpel {

// A decimal setting of a drive, read only when set and not empty.
struct Setting {
  uint32_t Value = 0;  // 0: not set (or empty), or Bad
  bool Bad = false;    // set, but not decimal digits from low to high
};

// text (nullptr: unset) as a number from low to high.
inline Setting ReadSetting(const char* text, uint32_t low, uint32_t high) {
  Setting s;
  if (text == nullptr || *text == '\0') return s;
  uint32_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9' || value > high) {
      s.Bad = true;
      return s;
    }
    value = value * 10 + static_cast<uint32_t>(*p - '0');
  }
  s.Bad = value < low || value > high;
  s.Value = s.Bad ? 0 : value;
  return s;
}

// A decimal byte offset that fits in 64 bits; false when text is empty or anything else.
inline bool ParseOffset(const char* text, uint64_t& value) {
  if (*text == '\0') return false;
  value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    uint64_t digit = static_cast<uint64_t>(*p - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

}  // namespace zonpel
