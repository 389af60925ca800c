// What the image formats, partition tables and looks read alike: little-endian fields, exact
// reads of a header through the source, products of header fields that must not overflow,
// the ISO 9660 mark, and the partition types that name a FAT file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "images/byte_source.h"

namespace zonpel {

// Little-endian fields of on-disk structures.
inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Reads exactly size bytes at offset: false when the source ends first or fails.
inline bool ReadExactly(ByteSource& source, uint64_t offset, uint8_t* buffer, size_t size) {
  ByteRead read = source.ReadAt(offset, buffer, size);
  return read.Got == size && read.Error == 0;
}

// a × b into a; false, a unchanged, when the product passes limit (so a lying header cannot
// overflow it).
inline bool MultiplyWithin(uint64_t& a, uint64_t b, uint64_t limit) {
  if (b != 0 && a > limit / b) return false;
  a *= b;
  return true;
}

// "CD001" of the first volume descriptor of an ISO 9660 disc: whether the bytes [base, base +
// length) of the source carry it.
inline constexpr uint64_t kIsoMarkOffset = 32769;
inline bool HasIsoMark(ByteSource& source, uint64_t base, uint64_t length) {
  uint8_t mark[5];
  return length >= kIsoMarkOffset + sizeof mark &&
         ReadExactly(source, base + kIsoMarkOffset, mark, sizeof mark) &&
         std::memcmp(mark, "CD001", sizeof mark) == 0;
}

// value in capital hexadecimal digits, at least two of them, for the notes that --info
// shows ("B0"); with0x: after "0x" ("0x20").
inline std::string NoteHex(uint64_t value, bool with0x = true) {
  const char digits[] = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), digits[value & 15]);
    value >>= 4;
  } while (value != 0);
  if (text.size() % 2 == 1) text.insert(text.begin(), '0');
  return with0x ? "0x" + text : text;
}

// The MBR: its table's place, and an entry's size.
inline constexpr size_t kMbrTable = 446;
inline constexpr size_t kMbrEntrySize = 16;

// The MBR partition types of a FAT file system: FAT12, FAT16 (small, large, LBA), FAT32
// (CHS, LBA).
inline constexpr bool IsMbrFatType(uint8_t type) {
  return type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0B || type == 0x0C ||
         type == 0x0E;
}

// A PC-98 table entry's size.
inline constexpr size_t kPc98EntrySize = 32;

// The system ids of a PC-98 table entry (its active bit 0x80 aside) that name a FAT file
// system: FAT12, FAT16, large FAT16 and the like.
inline constexpr bool IsPc98FatSystem(uint8_t sid) {
  uint8_t system = sid & 0x7F;
  return system == 0x01 || system == 0x11 || system == 0x21 || system == 0x61;
}

}  // namespace zonpel
