// The BIOS parameter block of a FAT volume's boot sector, its validity, and the cluster
// counts that the drive-space service reports from it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zonpel {

struct BootSector {
  uint16_t BytesPerSector = 0;
  uint8_t SectorsPerCluster = 0;
  uint16_t ReservedSectors = 0;
  uint8_t NumberOfFats = 0;
  uint16_t RootEntries = 0;
  uint32_t TotalSectors = 0;
  uint32_t SectorsPerFat = 0;
};

// The bytes of a boot sector that hold the parameter block.
inline constexpr size_t kBootSectorFieldsSize = 0x28;

// Fills out from the first size bytes of a logical sector 0 and returns whether they hold a
// valid parameter block: known sector size, power-of-two cluster, at least one reserved
// sector and one FAT, and room for at least one data cluster.
bool ParseBootSector(const uint8_t* bytes, size_t size, BootSector& out);

// The clusters of the data area, not capped.
uint32_t DataClusters(const BootSector& boot);

}  // namespace zonpel
