// Where the map and the search read a drive's logical sectors: the drive behind the DOS
// services, or bytes in memory (tests and the fuzz target). Sector numbers are 32-bit, as
// the whole of a large volume needs, and the same as the dump's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/services.h"

namespace zonpel {

class SectorSource {
 public:
  virtual ~SectorSource() = default;
  // Reads count sectors from first on, one after another into buffer, never past
  // bufferSize; stops at the first read that fails.
  virtual SectorsRead Read(uint32_t first, uint32_t count, uint8_t* buffer, size_t bufferSize) = 0;
};

// The sectors of a drive as the DOS services read them.
class DriveSectorSource : public SectorSource {
 public:
  DriveSectorSource(DiskServices& dos, uint8_t drive) : dos_(dos), drive_(drive) {}
  SectorsRead Read(uint32_t first, uint32_t count, uint8_t* buffer, size_t bufferSize) override {
    return dos_.ReadSectors(drive_, first, count, buffer, bufferSize);
  }

 private:
  DiskServices& dos_;
  uint8_t drive_;
};

// Bytes in memory cut into sectors of sectorSize bytes; a short last sector delivers what
// there is and fails. The caller keeps the bytes alive.
class MemorySectorSource : public SectorSource {
 public:
  MemorySectorSource(const uint8_t* data, size_t size, uint32_t sectorSize)
      : data_(data), size_(size), sectorSize_(sectorSize) {}
  SectorsRead Read(uint32_t first, uint32_t count, uint8_t* buffer, size_t bufferSize) override;

 private:
  const uint8_t* data_;
  size_t size_;
  uint32_t sectorSize_;
};

}  // namespace zonpel
