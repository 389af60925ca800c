// Reading the parameter block of a FAT boot sector and counting clusters from it.
#include "host/boot_sector.h"

#include <array>

#include "host/image_kinds.h"

namespace zonpel {

namespace {

uint64_t RootDirectorySectors(const BootSector& boot) {
  return (uint64_t{boot.RootEntries} * 32 + boot.BytesPerSector - 1) / boot.BytesPerSector;
}

uint64_t DataClusters64(const BootSector& boot) {
  uint64_t overhead = uint64_t{boot.ReservedSectors} +
                      uint64_t{boot.NumberOfFats} * boot.SectorsPerFat + RootDirectorySectors(boot);
  if (boot.TotalSectors <= overhead) return 0;
  return (boot.TotalSectors - overhead) / boot.SectorsPerCluster;
}

bool IsPowerOfTwo(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// The bytes of the first FAT, read one sector at a time through the image and kept, so
// that a FAT12 entry across a sector boundary costs one more read at most.
class FatBytes {
 public:
  FatBytes(DiskImage& image, const BootSector& boot) : image_(image), boot_(boot) {}

  // Answers false when the byte lies outside the first FAT or its sector cannot be read.
  bool Get(uint64_t offset, uint8_t& byte) {
    uint32_t size = boot_.BytesPerSector;
    uint64_t index = offset / size;
    if (index >= boot_.SectorsPerFat) return false;
    if (!loaded_ || index != loadedIndex_) {
      loaded_ = false;
      SectorRead read = image_.ReadSector(static_cast<uint32_t>(boot_.ReservedSectors + index),
                                          size, sector_.data(), size);
      if (!read.Ok) return false;
      loaded_ = true;
      loadedIndex_ = index;
    }
    byte = sector_[offset % size];
    return true;
  }

 private:
  DiskImage& image_;
  const BootSector& boot_;
  std::array<uint8_t, 4096> sector_ = {};  // the largest valid sector size
  bool loaded_ = false;
  uint64_t loadedIndex_ = 0;
};

}  // namespace

bool ParseBootSector(const uint8_t* bytes, size_t size, BootSector& out) {
  if (size < kBootSectorFieldsSize) return false;
  BootSector boot;
  boot.BytesPerSector = le16(bytes + 0x0B);
  boot.SectorsPerCluster = bytes[0x0D];
  boot.ReservedSectors = le16(bytes + 0x0E);
  boot.NumberOfFats = bytes[0x10];
  boot.RootEntries = le16(bytes + 0x11);
  boot.TotalSectors = le16(bytes + 0x13);
  if (boot.TotalSectors == 0) boot.TotalSectors = le32(bytes + 0x20);
  boot.SectorsPerFat = le16(bytes + 0x16);
  if (boot.SectorsPerFat == 0) boot.SectorsPerFat = le32(bytes + 0x24);

  switch (boot.BytesPerSector) {
    case 128:
    case 256:
    case 512:
    case 1024:
    case 2048:
    case 4096:
      break;
    default:
      return false;
  }
  if (!IsPowerOfTwo(boot.SectorsPerCluster)) return false;  // 1 to 128 in one byte
  if (boot.ReservedSectors < 1 || boot.NumberOfFats < 1) return false;
  if (DataClusters64(boot) < 1) return false;
  out = boot;
  return true;
}

uint32_t DataClusters(const BootSector& boot) {
  uint64_t clusters = DataClusters64(boot);
  return clusters > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(clusters);
}

uint32_t CountFreeClusters(DiskImage& image, const BootSector& boot) {
  uint64_t clusters = DataClusters64(boot);
  FatBytes fat(image, boot);
  uint32_t free = 0;
  // Data clusters are numbered from 2; entries 0 and 1 hold the media byte and marks.
  for (uint64_t n = 2; n < clusters + 2; ++n) {
    uint32_t entry = 0;
    uint8_t b[4];
    if (clusters < 4085) {
      uint64_t at = n * 3 / 2;
      if (!fat.Get(at, b[0]) || !fat.Get(at + 1, b[1])) break;
      entry = le16(b);
      entry = (n & 1) ? entry >> 4 : entry & 0x0FFF;
    } else if (clusters < 65525) {
      if (!fat.Get(n * 2, b[0]) || !fat.Get(n * 2 + 1, b[1])) break;
      entry = le16(b);
    } else {
      bool ok = true;
      for (int i = 0; i < 4 && ok; ++i) ok = fat.Get(n * 4 + i, b[i]);
      if (!ok) break;
      entry = le32(b) & 0x0FFFFFFF;  // the top four bits are reserved
    }
    if (entry == 0) ++free;
  }
  return free;
}

}  // namespace zonpel
