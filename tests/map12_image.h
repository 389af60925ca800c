// map12.img (tests/fixtures/map/) in memory, and the few bytes a test changes to lay a fault
// into it: a FAT12 entry, a directory entry's first cluster, size or long-name units.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "test_support.h"

namespace zonpel::testing {

inline constexpr size_t kMap12Sector = 512;
inline constexpr size_t kMap12Fat1 = 1 * kMap12Sector;  // the first FAT
inline constexpr size_t kMap12Root = 3 * kMap12Sector;
inline constexpr size_t kMap12Doc = 0x23 * kMap12Sector;  // the cluster of /DOC
inline constexpr size_t kMap12Sub = 0x24 * kMap12Sector;  // the cluster of /DOC/SUB

using Image = std::vector<uint8_t>;

inline Image Map12() { return ReadWholeFile(FixturePath("map/map12.img")); }

inline void SetFat12(Image& image, uint32_t cluster, uint16_t value) {
  uint8_t* p = image.data() + kMap12Fat1 + cluster * 3 / 2;
  if (cluster & 1) {
    p[0] = static_cast<uint8_t>((p[0] & 0x0F) | (value << 4));
    p[1] = static_cast<uint8_t>(value >> 4);
  } else {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>((p[1] & 0xF0) | ((value >> 8) & 0x0F));
  }
}

// The directory entry of an 11-byte short name in the directory at offset dir.
inline uint8_t* EntryOf(Image& image, size_t dir, const char* name) {
  for (size_t at = dir; at < dir + 32 * kMap12Sector && at + 32 <= image.size(); at += 32) {
    if (std::memcmp(image.data() + at, name, 11) == 0) return image.data() + at;
  }
  ADD_FAILURE() << "no entry " << name;
  static uint8_t none[64];
  return none + 32;
}

inline void SetFirstCluster(uint8_t* entry, uint16_t cluster) {
  entry[26] = static_cast<uint8_t>(cluster);
  entry[27] = static_cast<uint8_t>(cluster >> 8);
}

inline void SetSize(uint8_t* entry, uint32_t size) {
  for (int i = 0; i < 4; ++i) entry[28 + i] = static_cast<uint8_t>(size >> (8 * i));
}

// Unit k (0 to 12) of the long-name part just before a short entry: the first 13 units of
// the long name when it has one part.
inline void SetLongNameUnit(uint8_t* shortEntry, int k, uint16_t unit) {
  static const uint8_t kOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  uint8_t* part = shortEntry - 32;
  part[kOffsets[k]] = static_cast<uint8_t>(unit);
  part[kOffsets[k] + 1] = static_cast<uint8_t>(unit >> 8);
}

}  // namespace zonpel::testing
