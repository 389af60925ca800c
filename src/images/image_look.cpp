// Guesses what an image without a FAT boot sector holds, from marks that such images carry.
#include "images/image_look.h"

#include <array>

#include "images/boot_sector.h"
#include "images/pc98_images.h"

namespace zonpel {

namespace {

// Guesses an image's contents by trying a few on-disk marks in a fixed order and returning the
// first that fits. For a whole image, each probe reads its own bytes through ReadExactly, so an
// image too short for one mark can still match another. For a hard-disk container, the disk is
// located first, and the shared partition table readers are then asked about it.
constexpr uint64_t kIsoMarkOffset = 32769;
constexpr size_t kMbrTable = 446;
constexpr size_t kMbrEntrySize = 16;
constexpr size_t kPc98EntrySize = 32;

bool ReadExactly(const ImageFile& file, uint64_t offset, uint8_t* buffer, size_t size) {
  return offset + size <= file.Size() && file.Source->ReadAt(offset, buffer, size).Got == size;
}

// A PC-98 table entry as such disks hold it: a FAT system id (DOS 3, 5, 6 and the like), a
// start within its end, small sector and head numbers, and a readable name.
bool LooksLikePc98Entry(const uint8_t* e) {
  // The top bit is masked off, so 0xA1 counts as 0x21.
  uint8_t sid = e[1] & 0x7F;
  if (e[0] == 0 || (sid != 0x01 && sid != 0x11 && sid != 0x21 && sid != 0x61)) return false;
  if (e[8] >= 64 || e[12] >= 64 || e[9] >= 64 || e[13] >= 64) return false;
  // Equal cylinders pass, because the end cylinder belongs to the partition.
  if (le16(e + 14) < le16(e + 10)) return false;
  bool named = false;
  for (size_t i = 16; i < 32; ++i) {
    // Bytes from 0x80 up pass, so names in Japanese double-byte codes are accepted; sixteen blanks
    // are not a name.
    if (e[i] < 0x20 || e[i] == 0x7F) return false;
    if (e[i] != ' ') named = true;
  }
  return named;
}

bool HasPc98Table(const ImageFile& file) {
  // Sector 1 at the two sector sizes of PC-98 hard disks.
  for (uint64_t offset : {uint64_t{512}, uint64_t{256}}) {
    uint8_t entry[kPc98EntrySize];
    // Only the table's first entry is tested.
    if (ReadExactly(file, offset, entry, sizeof entry) && LooksLikePc98Entry(entry)) return true;
  }
  return false;
}

bool IsFatType(uint8_t type) {
  return type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0B || type == 0x0C ||
         type == 0x0E;
}

bool HasMbrWithoutFat(const ImageFile& file) {
  std::array<uint8_t, 512> first = {};
  if (!ReadExactly(file, 0, first.data(), first.size())) return false;
  BootSector boot;
  // The 0x55 0xAA mark alone proves nothing, since FAT boot sectors commonly end with it too.
  if (first[510] != 0x55 || first[511] != 0xAA || ParseBootSector(first.data(), 512, boot)) {
    return false;
  }
  for (size_t n = 0; n < 4; ++n) {
    // The type bytes lie at 450, 466, 482 and 498; a single FAT type rules this look out.
    if (IsFatType(first[kMbrTable + kMbrEntrySize * n + 4])) return false;
  }
  return true;
}

bool HasIsoMark(const ImageFile& file) {
  uint8_t mark[5];
  // 32769 is 16 * 2048 + 1: the mark follows the type byte of the descriptor in sector 16.
  return ReadExactly(file, kIsoMarkOffset, mark, sizeof mark) && mark[0] == 'C' && mark[1] == 'D' &&
         mark[2] == '0' && mark[3] == '0' && mark[4] == '1';
}

}  // namespace

ImageLook LookOfImage(const ImageFile& file) {
  // The PC-98 table goes first, since such a disk can also carry 0x55 0xAA in sector 0.
  if (HasPc98Table(file)) return ImageLook::Pc98PartitionTable;
  if (HasMbrWithoutFat(file)) return ImageLook::PartitionTableNoFat;
  if (HasIsoMark(file)) return ImageLook::Iso9660;
  return ImageLook::Unknown;
}

ImageLook LookOfHardDisk(const ImageFile& file, ImageKind kind) {
  ByteSource& source = *file.Source;
  std::optional<HardDisk> disk;
  if (kind == ImageKind::Nhd) disk = FindNhdDisk(source);
  if (kind == ImageKind::Hdi) disk = FindHdiDisk(source);
  if (kind == ImageKind::Thd) disk = FindThdDisk(source);
  // Empty for any other kind, or when the finder rejects the header.
  if (!disk) return ImageLook::Unknown;
  // This overload takes any entry with a nonzero system id that lies on the disk, FAT or not.
  if (HasPc98Table(source, *disk)) return ImageLook::Pc98TableNoFat;
  if (HasMbr(source, disk->Base)) return ImageLook::PartitionTableNoFat;
  return ImageLook::Unknown;
}

const char* ImageLookText(ImageLook look) {
  switch (look) {
    case ImageLook::Iso9660:
      return "an ISO 9660 image";
    case ImageLook::PartitionTableNoFat:
      return "a disk whose partition table names no FAT partition";
    case ImageLook::Pc98PartitionTable:
      return "a PC-98 hard disk with its partition table in sector 1";
    case ImageLook::Pc98TableNoFat:
      return "a hard disk whose PC-98 partition table names no FAT partition";
    case ImageLook::Unknown:
      break;
  }
  return nullptr;
}

}  // namespace zonpel
