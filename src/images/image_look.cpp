// Guesses what an image without a FAT boot sector holds, from marks that such images carry.
#include "images/image_look.h"

#include <array>

#include "images/boot_sector.h"
#include "images/image_fields.h"
#include "images/image_formats.h"
#include "images/pc98_images.h"

namespace zonpel {

namespace {

// A PC-98 table entry as such disks hold it: a FAT system id (DOS 3, 5, 6 and the like), a
// start within its end, small sector and head numbers, and a readable name.
bool LooksLikePc98Entry(const uint8_t* e) {
  if (e[0] == 0 || !IsPc98FatSystem(e[1])) return false;
  if (e[8] >= 64 || e[12] >= 64 || e[9] >= 64 || e[13] >= 64) return false;
  if (le16(e + 14) < le16(e + 10)) return false;
  bool named = false;
  for (size_t i = 16; i < 32; ++i) {
    if (e[i] < 0x20 || e[i] == 0x7F) return false;
    if (e[i] != ' ') named = true;
  }
  return named;
}

bool HasPc98Table(const ImageFile& file) {
  // Sector 1 at the two sector sizes of PC-98 hard disks.
  for (uint64_t offset : {uint64_t{512}, uint64_t{256}}) {
    uint8_t entry[kPc98EntrySize];
    if (ReadExactly(*file.Source, offset, entry, sizeof entry) && LooksLikePc98Entry(entry)) {
      return true;
    }
  }
  return false;
}

bool HasMbrWithoutFat(const ImageFile& file) {
  std::array<uint8_t, 512> first = {};
  if (!ReadExactly(*file.Source, 0, first.data(), first.size())) return false;
  BootSector boot;
  if (first[510] != 0x55 || first[511] != 0xAA || ParseBootSector(first.data(), 512, boot)) {
    return false;
  }
  for (size_t n = 0; n < 4; ++n) {
    if (IsMbrFatType(first[kMbrTable + kMbrEntrySize * n + 4])) return false;
  }
  return true;
}

}  // namespace

ImageLook LookOfImage(const ImageFile& file) {
  if (HasPc98Table(file)) return ImageLook::Pc98PartitionTable;
  if (HasMbrWithoutFat(file)) return ImageLook::PartitionTableNoFat;
  if (HasIsoMark(*file.Source, 0, file.Size())) return ImageLook::Iso9660;
  return ImageLook::Unknown;
}

ImageLook LookOfHardDisk(const ImageFile& file, ImageKind kind) {
  ByteSource& source = *file.Source;
  const ImageFormat* format = FindImageFormat(kind);
  if (format == nullptr || format->FindDisk == nullptr) return ImageLook::Unknown;
  std::optional<HardDisk> disk = format->FindDisk(source);
  if (!disk) return ImageLook::Unknown;
  if (HasPc98Table(source, *disk)) return ImageLook::Pc98TableNoFat;
  if (HasMbr(source, disk->Base)) return ImageLook::PartitionTableNoFat;
  return ImageLook::Unknown;
}

}  // namespace zonpel
