// The hard-disk containers of PC-98 emulators (NHD, HDI, THD): where each keeps its disk
// and the disk's geometry; and the drive on such a disk: the whole disk, or a partition of
// its PC-98 table or MBR.
#include <cstring>

#include "images/boot_sector.h"
#include "images/pc98_images.h"

namespace zonpel {

namespace {

// Each finder checks one container's header against the file size and answers where the disk lies
// and its geometry, or nullopt so that the caller can try another format. OpenHardDisk takes that
// answer and decides what the drive is: a boot sector at the disk's start makes it the whole disk,
// otherwise one partition table is searched. Nothing is kept between calls, and the resulting
// image reads the same source again.
inline constexpr uint64_t kNhdFieldsEnd = 0x11E;
inline constexpr uint64_t kHdiHeaderSize = 32;
inline constexpr uint64_t kThdHeaderSize = 256;
inline constexpr uint32_t kThdHeads = 8;
inline constexpr uint32_t kThdSectorsPerTrack = 33;
inline constexpr uint32_t kThdSectorSize = 256;
// A floppy never has more heads or cylinders; an FDI-shaped header beyond them is an HDI.
inline constexpr uint64_t kFloppyHeads = 2;
inline constexpr uint64_t kFloppyCylinders = 100;

bool ReadExactly(ByteSource& source, uint64_t offset, uint8_t* buffer, size_t size) {
  ByteRead read = source.ReadAt(offset, buffer, size);
  return read.Got == size && read.Error == 0;
}

bool IsHardDiskSectorSize(uint64_t n) { return n == 256 || n == 512 || n == 1024 || n == 2048; }

// a × b, false when the product passes limit (so a lying header cannot overflow it).
bool MultiplyWithin(uint64_t& a, uint64_t b, uint64_t limit) {
  // Dividing the limit tests the product before it is made: with limit 1000 and b 3, a may be 333
  // but not 334. On failure a keeps its old value.
  if (b != 0 && a > limit / b) return false;
  a *= b;
  return true;
}

// The boot sector's bytes per sector at offset, else fallback.
uint32_t BootSectorSizeAt(ByteSource& source, uint64_t offset, uint32_t fallback) {
  uint8_t first[512] = {};
  ByteRead read = source.ReadAt(offset, first, sizeof first);
  BootSector boot;
  return ParseBootSector(first, read.Got, boot) ? boot.BytesPerSector : fallback;
}

}  // namespace

std::optional<HardDisk> FindNhdDisk(ByteSource& source) {
  uint8_t h[kNhdFieldsEnd];
  if (source.Size() < kNhdFieldsEnd || !ReadExactly(source, 0, h, sizeof h)) return std::nullopt;
  // The 15 bytes compared are the 14 characters and the NUL that ends the literal.
  if (std::memcmp(h, "T98HDDIMAGE.R0", 15) != 0) return std::nullopt;
  uint64_t headerSize = le32(h + 0x110);
  uint64_t cylinders = le32(h + 0x114);
  uint64_t heads = le16(h + 0x118);
  uint64_t sectors = le16(h + 0x11A);
  uint64_t sectorSize = le16(h + 0x11C);
  // A header longer than the file would wrap the subtraction below to a huge length.
  if (headerSize < kNhdFieldsEnd || headerSize > source.Size()) return std::nullopt;
  if (cylinders == 0 || heads == 0 || sectors == 0 || !IsHardDiskSectorSize(sectorSize)) {
    return std::nullopt;
  }
  uint64_t length = cylinders;
  // Cylinders, heads and sectors fill at most 32 + 16 + 16 bits, so only the factor of the sector
  // size can overflow.
  if (!MultiplyWithin(length, heads, UINT64_MAX) || !MultiplyWithin(length, sectors, UINT64_MAX) ||
      !MultiplyWithin(length, sectorSize, UINT64_MAX)) {
    return std::nullopt;
  }
  // The disk is cut at the end of the file.
  uint64_t there = source.Size() - headerSize;
  if (length > there) length = there;
  return HardDisk{ImageKind::Nhd,
                  headerSize,
                  length,
                  static_cast<uint32_t>(sectorSize),
                  static_cast<uint32_t>(heads),
                  static_cast<uint32_t>(sectors)};
}

std::optional<HardDisk> FindHdiDisk(ByteSource& source) {
  uint8_t h[kHdiHeaderSize];
  if (source.Size() < kHdiHeaderSize || !ReadExactly(source, 0, h, sizeof h)) return std::nullopt;
  uint64_t headerSize = le32(h + 8);
  uint64_t dataSize = le32(h + 12);
  uint64_t sectorSize = le32(h + 16);
  uint64_t sectors = le32(h + 20);
  uint64_t heads = le32(h + 24);
  uint64_t cylinders = le32(h + 28);
  // Both fields are 32 bits wide and added as 64, so the sum cannot wrap. Unlike an NHD, a file
  // cut short is refused.
  if (headerSize < kHdiHeaderSize || headerSize + dataSize != source.Size()) return std::nullopt;
  if (!IsHardDiskSectorSize(sectorSize) || sectors == 0 || heads == 0 || cylinders == 0) {
    return std::nullopt;
  }
  // Both limits must hold to refuse it: 2 heads with 80 cylinders is left for the FDI check, while
  // 4 heads with 80 cylinders stays an HDI.
  if (heads <= kFloppyHeads && cylinders <= kFloppyCylinders) return std::nullopt;
  uint64_t product = sectorSize;
  if (!MultiplyWithin(product, sectors, dataSize) || !MultiplyWithin(product, heads, dataSize) ||
      !MultiplyWithin(product, cylinders, dataSize) || product != dataSize) {
    return std::nullopt;
  }
  return HardDisk{ImageKind::Hdi,
                  headerSize,
                  dataSize,
                  static_cast<uint32_t>(sectorSize),
                  static_cast<uint32_t>(heads),
                  static_cast<uint32_t>(sectors)};
}

std::optional<HardDisk> FindThdDisk(ByteSource& source) {
  uint8_t h[2];
  if (source.Size() < kThdHeaderSize || !ReadExactly(source, 0, h, sizeof h)) return std::nullopt;
  uint64_t cylinders = le16(h);
  uint64_t length = cylinders * kThdHeads * kThdSectorsPerTrack * kThdSectorSize;
  // The file size is the only proof of a THD, since no signature is compared: 615 cylinders need
  // exactly 256 + 615 × 67584 = 41564416 bytes.
  if (cylinders == 0 || kThdHeaderSize + length != source.Size()) return std::nullopt;
  return HardDisk{ImageKind::Thd, kThdHeaderSize, length,
                  kThdSectorSize, kThdHeads,      kThdSectorsPerTrack};
}

std::unique_ptr<DiskImage> OpenHardDisk(ByteSource& source, const HardDisk& disk, int partition) {
  auto whole = [&]() -> std::unique_ptr<DiskImage> {
    if (partition != 0) return nullptr;  // a partition was named, and there is none
    return MakeRangeImage(source, disk.Base, disk.Length, disk.SectorSize, disk.Kind, false);
  };
  uint8_t first[512] = {};
  // Only the first sector may be judged as a boot sector, so 256-byte sectors give 256 bytes and
  // 2048-byte ones are capped at the buffer's 512.
  uint64_t firstSize = disk.Length < disk.SectorSize ? disk.Length : disk.SectorSize;
  if (firstSize > sizeof first) firstSize = sizeof first;
  ByteRead read = source.ReadAt(disk.Base, first, static_cast<size_t>(firstSize));
  BootSector boot;
  if (ParseBootSector(first, read.Got, boot)) return whole();

  std::optional<DiskPart> part;
  // Only one table is consulted: when the PC-98 one lacks the entry, the MBR is not tried.
  if (HasPc98Table(source, disk)) {
    part = FindPc98Partition(source, disk, partition);
  } else if (HasMbr(source, disk.Base)) {
    part = FindMbrPartition(source, disk.Base, disk.Length, disk.SectorSize, partition);
  } else {
    return whole();
  }
  // With no match, choice 0 falls back to the whole disk and a named partition gives nullptr.
  if (!part) return whole();
  uint64_t base = disk.Base + part->Start;
  // A partition's boot sector may count in larger sectors than the disk, such as 1024 bytes on a
  // disk of 256, and logical sectors must follow it.
  return MakeRangeImage(source, base, part->Length, BootSectorSizeAt(source, base, disk.SectorSize),
                        disk.Kind, true);
}

}  // namespace zonpel
