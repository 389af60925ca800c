// Reading sectors that carry their own size and status.
#include "images/sector_list.h"

#include <algorithm>

namespace zonpel {

void SortTrack(std::vector<ListedSector>& sectors, size_t first) {
  std::stable_sort(
      sectors.begin() + static_cast<std::ptrdiff_t>(first), sectors.end(),
      [](const ListedSector& a, const ListedSector& b) { return a.Number < b.Number; });
}

uint32_t SectorListImage::SectorSize(uint32_t sector) const {
  return sector < sectors_.size() ? sectors_[sector].DataSize : 0;
}

SectorRead SectorListImage::ReadSector(uint32_t sector, uint32_t size, uint8_t* buffer,
                                       size_t bufferSize) {
  if (sector >= sectors_.size()) return {};
  const ListedSector& s = sectors_[sector];
  if (s.DataSize == 0) return {};
  if (s.Status != kFdcStatusNormal && s.Status != kFdcStatusDataCrcError) return {};
  uint64_t end = s.DataOffset + s.DataSize;
  if (end < s.DataOffset || end > source_.Size()) return {};
  // A forced size reads the sector's first bytes; more than it holds delivers all of it
  // and fails, like the short last sector of a raw image.
  if (size == 0) size = s.DataSize;
  size_t want = size < s.DataSize ? size : s.DataSize;
  if (bufferSize < want) want = bufferSize;
  ByteRead read = source_.ReadAt(s.DataOffset, buffer, want);
  return {read.Got, read.Got == size && read.Error == 0 && s.Status == kFdcStatusNormal};
}

}  // namespace zonpel
