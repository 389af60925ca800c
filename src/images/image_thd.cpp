// THD hard-disk images: a 256-byte header with the cylinders, then a disk of 8 heads and 33
// sectors of 256 bytes a track, exactly as long as they say.
#include <string>

#include "images/image_fields.h"
#include "images/image_formats.h"
#include "images/pc98_images.h"

namespace zonpel {

namespace {

inline constexpr uint64_t kHeaderSize = 256;
inline constexpr uint32_t kHeads = 8;
inline constexpr uint32_t kSectorsPerTrack = 33;
inline constexpr uint32_t kSectorSize = 256;

}  // namespace

std::optional<HardDisk> FindThdDisk(ByteSource& source) {
  uint8_t h[2];
  if (source.Size() < kHeaderSize || !ReadExactly(source, 0, h, sizeof h)) return std::nullopt;
  uint64_t cylinders = le16(h);
  uint64_t length = cylinders * kHeads * kSectorsPerTrack * kSectorSize;
  if (cylinders == 0 || kHeaderSize + length != source.Size()) return std::nullopt;
  return HardDisk{ImageKind::Thd,
                  kHeaderSize,
                  length,
                  kSectorSize,
                  kHeads,
                  kSectorsPerTrack,
                  {{"thd cylinders", std::to_string(cylinders)},
                   {"thd data offset", std::to_string(kHeaderSize)}}};
}

extern const ImageFormat kThdFormat = {ImageKind::Thd, nullptr, FindThdDisk, nullptr};

}  // namespace zonpel
