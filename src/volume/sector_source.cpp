// Sectors of bytes in memory.
#include "volume/sector_source.h"

#include <cstring>

namespace zonpel {

// Copies sectors out of memory one by one; a sector cut short by the data's end or the buffer's
// room still delivers its bytes, then ends the read as Failed.
SectorsRead MemorySectorSource::Read(uint32_t first, uint32_t count, uint8_t* buffer,
                                     size_t bufferSize) {
  SectorsRead result{SectorStatus::Ok, 0};
  // Counting in 64 bits keeps first + count from wrapping at 2^32.
  for (uint64_t sector = first; sector < uint64_t{first} + count; ++sector) {
    uint64_t at = sector * sectorSize_;
    if (at >= size_) {
      result.Status = SectorStatus::PastEnd;
      return result;
    }
    size_t there = static_cast<size_t>(size_ - at);
    size_t room = bufferSize - result.Delivered;
    size_t want = sectorSize_ < room ? sectorSize_ : room;
    // With 700 bytes in 512-byte sectors, sector 1 gets 188, room permitting.
    size_t got = want < there ? want : there;
    std::memcpy(buffer + result.Delivered, data_ + at, got);
    result.Delivered += got;
    if (got < sectorSize_) {
      result.Status = SectorStatus::Failed;
      return result;
    }
    ++result.Whole;
  }
  return result;
}

}  // namespace zonpel
