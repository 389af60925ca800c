// NHD hard-disk images: "T98HDDIMAGE.R0", the header's size and the disk's geometry, then
// the disk.
#include <cstring>
#include <string>

#include "images/image_fields.h"
#include "images/image_formats.h"
#include "images/pc98_images.h"

namespace zonpel {

namespace {

inline constexpr char kId[] = "T98HDDIMAGE.R0";  // with its NUL
// One past the last field read, the two-byte sector size at 0x11C; also the smallest header size
// accepted.
inline constexpr uint64_t kFieldsEnd = 0x11E;
inline constexpr size_t kCommentAt = 0x10;
inline constexpr size_t kCommentSize = 0x100;

// The comment of the header h, up to its first NUL.
std::string Comment(const uint8_t* h) {
  // The bound matters for a comment that fills all 256 bytes and so has no NUL: the header size
  // follows at 0x110.
  size_t n = 0;
  while (n < kCommentSize && h[kCommentAt + n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(h + kCommentAt), n);
}

}  // namespace

std::optional<HardDisk> FindNhdDisk(ByteSource& source) {
  uint8_t h[kFieldsEnd];
  if (source.Size() < kFieldsEnd || !ReadExactly(source, 0, h, sizeof h)) return std::nullopt;
  if (std::memcmp(h, kId, sizeof kId) != 0) return std::nullopt;
  uint64_t headerSize = le32(h + 0x110);
  uint64_t cylinders = le32(h + 0x114);
  uint64_t heads = le16(h + 0x118);
  uint64_t sectors = le16(h + 0x11A);
  uint64_t sectorSize = le16(h + 0x11C);
  // A header no longer than the file also keeps the subtraction below from wrapping.
  if (headerSize < kFieldsEnd || headerSize > source.Size()) return std::nullopt;
  if (cylinders == 0 || heads == 0 || sectors == 0 || !IsHardDiskSectorSize(sectorSize)) {
    return std::nullopt;
  }
  // One 32-bit and three 16-bit fields can multiply past 64 bits, so each step is checked. 615
  // cylinders, 8 heads and 33 sectors of 256 bytes give 41564160.
  uint64_t length = cylinders;
  if (!MultiplyWithin(length, heads, UINT64_MAX) || !MultiplyWithin(length, sectors, UINT64_MAX) ||
      !MultiplyWithin(length, sectorSize, UINT64_MAX)) {
    return std::nullopt;
  }
  // The disk is cut at the end of the file.
  uint64_t there = source.Size() - headerSize;
  // A file shorter than its geometry is still accepted, even with no byte after the header (length
  // 0); bytes past the geometry are left out. The notes keep the header's cylinders, uncut.
  if (length > there) length = there;
  // The narrowing casts lose nothing, as these three values were read from 16-bit fields.
  return HardDisk{ImageKind::Nhd,
                  headerSize,
                  length,
                  static_cast<uint32_t>(sectorSize),
                  static_cast<uint32_t>(heads),
                  static_cast<uint32_t>(sectors),
                  {{"nhd comment", Comment(h), true},
                   {"nhd data offset", std::to_string(headerSize)},
                   {"nhd cylinders", std::to_string(cylinders)},
                   {"nhd heads", std::to_string(heads)},
                   {"nhd sectors per track", std::to_string(sectors)},
                   {"nhd sector size", std::to_string(sectorSize)}}};
}

extern const ImageFormat kNhdFormat = {ImageKind::Nhd, nullptr, FindNhdDisk, nullptr};

}  // namespace zonpel
