// Picks the kind of a drive's image from its content, and finds the FAT partition of a
// whole-disk image whose first sector is a partition table.
#include "images/image_kinds.h"

#include <array>

#include "images/boot_sector.h"

namespace zonpel {

namespace {

inline constexpr size_t kPartitionTable = 446;
inline constexpr size_t kPartitionEntrySize = 16;
inline constexpr int kPartitionEntries = 4;

bool IsFatPartitionType(uint8_t type) {
  switch (type) {
    case 0x01:
    case 0x04:
    case 0x06:
    case 0x0B:
    case 0x0C:
    case 0x0E:
      return true;
    default:
      return false;
  }
}

// Entry number (1 to 4) of the table in sector, as the drive it makes when it lies inside
// the file. anyType takes a partition of any type that the user named.
std::unique_ptr<DiskImage> PartitionDrive(const ImageFile& file, const uint8_t* sector, int number,
                                          bool anyType) {
  const uint8_t* entry = sector + kPartitionTable + kPartitionEntrySize * (number - 1);
  uint8_t type = entry[4];
  if (type == 0 || (!anyType && !IsFatPartitionType(type))) return nullptr;
  // Table sectors count in the device's blocks; 512 bytes for an image file.
  uint64_t unit = file.BlockDevice && file.LogicalBlockSize != 0 ? file.LogicalBlockSize : 512;
  uint64_t start = le32(entry + 8) * unit;
  uint64_t length = le32(entry + 12) * unit;
  // Start 0 would be the table itself.
  uint64_t fileSize = file.Size();
  if (start == 0 || length == 0 || start >= fileSize) return nullptr;
  if (length > fileSize - start) length = fileSize - start;
  return MakeFlatImage(file, start, length, ImageKind::Partition);
}

}  // namespace

std::unique_ptr<DiskImage> OpenDiskImage(const ImageFile& file, int partition) {
  if (auto d88 = MakeD88Image(file)) return d88;
  if (auto fdi = MakeFdiImage(file)) return fdi;

  std::array<uint8_t, 512> first = {};
  uint64_t fileSize = file.Size();
  size_t got = file.Source->ReadAt(0, first.data(), fileSize < 512 ? fileSize : 512).Got;
  BootSector boot;
  bool table = got == 512 && first[510] == 0x55 && first[511] == 0xAA &&
               !ParseBootSector(first.data(), got, boot);
  if (table && partition != 0) return PartitionDrive(file, first.data(), partition, true);
  if (table) {
    for (int n = 1; n <= kPartitionEntries; ++n) {
      if (auto drive = PartitionDrive(file, first.data(), n, false)) return drive;
    }
  }
  return MakeFlatImage(file, 0, fileSize, ImageKind::Raw);
}

}  // namespace zonpel
