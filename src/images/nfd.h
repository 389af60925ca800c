// What the two revisions of NFD floppy images share: an ID, the header's size, and sector
// IDs of 16 bytes that give C, H, R, N (data of 128 << N bytes) and the FDC status of the
// read that made the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "images/byte_source.h"
#include "images/image_fields.h"

namespace zonpel {

inline constexpr size_t kNfdIdSize = 15;  // the ID with its NUL
inline constexpr uint64_t kNfdHeaderSizeField = 0x110;
inline constexpr uint64_t kNfdTableStart = 0x120;
inline constexpr uint64_t kNfdEntrySize = 16;
inline constexpr uint8_t kNfdMaxSizeCode = 7;  // 16384 bytes

// The header size when the source starts with id and the header, at least minimum bytes,
// fits in it.
inline bool ReadNfdHeaderSize(ByteSource& source, const char* id, uint64_t minimum,
                              uint64_t& headerSize) {
  uint8_t head[kNfdTableStart];
  if (source.Size() < minimum || !ReadExactly(source, 0, head, sizeof head)) return false;
  if (std::memcmp(head, id, kNfdIdSize) != 0) return false;
  headerSize = le32(head + kNfdHeaderSizeField);
  return headerSize >= minimum && headerSize <= source.Size();
}

}  // namespace zonpel
