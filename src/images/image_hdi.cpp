// HDI hard-disk images: the 32-byte header of FDI with a hard disk's geometry.
#include "images/image_formats.h"
#include "images/pc98_images.h"

namespace zonpel {

namespace {

// A floppy never has more heads or cylinders; an FDI-shaped header beyond them is an HDI.
inline constexpr uint64_t kFloppyHeads = 2;
inline constexpr uint64_t kFloppyCylinders = 100;

}  // namespace

std::optional<HardDisk> FindHdiDisk(ByteSource& source) {
  std::optional<FdiHeader> h = ReadFdiHeader(source);
  if (!h || !IsHardDiskSectorSize(h->SectorSize)) return std::nullopt;
  if (h->Heads <= kFloppyHeads && h->Cylinders <= kFloppyCylinders) return std::nullopt;
  return HardDisk{ImageKind::Hdi,
                  h->HeaderSize,
                  h->DataSize,
                  static_cast<uint32_t>(h->SectorSize),
                  static_cast<uint32_t>(h->Heads),
                  static_cast<uint32_t>(h->Sectors),
                  FdiNotes("hdi", *h)};
}

extern const ImageFormat kHdiFormat = {ImageKind::Hdi, nullptr, FindHdiDisk, nullptr};

}  // namespace zonpel
