// Reading the parameter block of a FAT boot sector and counting its data clusters.
#include "images/boot_sector.h"

#include "images/image_fields.h"

namespace zonpel {

namespace {

// Reads a FAT parameter block and works out how many clusters its data area holds. ParseBootSector
// fills a local BootSector, checks it and copies it out only when valid; DataClusters then counts
// from it. The counting divides by the sector and cluster sizes, so a BootSector must have passed
// those checks first.
uint64_t RootDirectorySectors(const BootSector& boot) {
  return (uint64_t{boot.RootEntries} * 32 + boot.BytesPerSector - 1) / boot.BytesPerSector;
}

// With 2880 sectors of 512 bytes, 1 reserved, 2 FATs of 9 and 224 root entries, the overhead is 1
// + 18 + 14 = 33, leaving 2847 clusters of one sector. The sums use 64 bits because FATs times
// sectors per FAT can pass 32.
uint64_t DataClusters64(const BootSector& boot) {
  uint64_t overhead = uint64_t{boot.ReservedSectors} +
                      uint64_t{boot.NumberOfFats} * boot.SectorsPerFat + RootDirectorySectors(boot);
  if (boot.TotalSectors <= overhead) return 0;
  return (boot.TotalSectors - overhead) / boot.SectorsPerCluster;
}

bool IsPowerOfTwo(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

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

}  // namespace zonpel
