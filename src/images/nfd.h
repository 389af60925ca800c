// What the two revisions of NFD floppy images share: an ID, the header's size, and sector
// IDs of 16 bytes that give C, H, R, N (data of 128 << N bytes) and the FDC status of the
// read that made the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "images/byte_source.h"
#include "images/image_fields.h"
#include "images/image_kinds.h"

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

inline constexpr uint64_t kNfdComment = 0x10;
inline constexpr size_t kNfdCommentSize = 0x100;
inline constexpr uint64_t kNfdProtect = 0x114;
inline constexpr uint64_t kNfdHeads = 0x115;

// The drive type that a sector ID's PDA byte names.
inline const char* NfdDriveTypeName(uint8_t pda) {
  switch (pda) {
    case 0x10:
      return "640 KB 2DD";
    case 0x30:
      return "1.44 MB 2HD";
    case 0x90:
      return "1.2 MB 2HD";
    default:
      return "unknown";
  }
}

// The header's own fields as --info shows them; pda: the drive type of the first sector.
inline void NoteNfdHeader(ByteSource& source, DiskImage& image, std::optional<uint8_t> pda) {
  uint8_t head[kNfdTableStart] = {};
  if (!ReadExactly(source, 0, head, sizeof head)) return;
  size_t n = 0;
  while (n < kNfdCommentSize && head[kNfdComment + n] != 0) ++n;
  image.AddNote("nfd comment", std::string(reinterpret_cast<const char*>(head + kNfdComment), n),
                true);
  image.AddNote("nfd write protect", head[kNfdProtect] != 0 ? "yes" : "no");
  image.AddNote("nfd heads", std::to_string(head[kNfdHeads]));
  if (pda) {
    image.AddNote("nfd drive type", NoteHex(*pda) + " (" + NfdDriveTypeName(*pda) + ")");
  }
}

}  // namespace zonpel
