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
  if (sector >= sectors_.size()) return {0, false, ReadFailure::PastEnd};
  const ListedSector& s = sectors_[sector];
  if (s.Status != kFdcStatusNormal && s.Status != kFdcStatusDataCrcError) {
    return {0, false, ReadFailure::BadStatus, 0, s.Status};
  }
  uint64_t end = s.DataOffset + s.DataSize;
  if (s.DataSize == 0 || end < s.DataOffset || end > source_.Size()) {
    return {0, false, ReadFailure::NoData};
  }
  // A forced size reads the sector's first bytes; more than it holds delivers all of it
  // and fails, like the short last sector of a raw image.
  if (size == 0) size = s.DataSize;
  size_t want = size < s.DataSize ? size : s.DataSize;
  if (bufferSize < want) want = bufferSize;
  ByteRead read = source_.ReadAt(s.DataOffset, buffer, want);
  if (read.Got == size && s.Status == kFdcStatusNormal) return {read.Got, true};
  if (read.Got == want && s.Status == kFdcStatusDataCrcError) {
    return {read.Got, false, ReadFailure::CrcError, 0, s.Status};
  }
  return FailedRead(read.Got, want, size, bufferSize, read.Error);
}

}  // namespace zonpel
