// Images whose sectors each carry their own place in the file, size and FDC status (D88,
// NFD r0, NFD r1): one list of sectors in logical order, read by one set of status rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "images/byte_source.h"
#include "images/image_kinds.h"

namespace zonpel {

inline constexpr uint8_t kFdcStatusNormal = 0x00;
inline constexpr uint8_t kFdcStatusDataCrcError = 0xB0;

// Sector numbers are 16-bit, so no more sectors are ever read; the limit also keeps a lying
// header from making a huge list.
inline constexpr size_t kMaxListedSectors = 65536;

struct ListedSector {
  uint64_t DataOffset = 0;
  uint32_t DataSize = 0;
  uint8_t Status = 0;
  uint8_t Number = 0;  // R, which orders the sectors of a track
  // What --info shows of it: the rest of its ID, how it was recorded, how often stored.
  uint8_t Cylinder = 0, Head = 0, SizeCode = 0;
  bool SingleDensity = false;  // FM rather than MFM
  bool Deleted = false;        // a deleted data mark
  uint16_t Copies = 1;
  uint16_t Track = 0;  // its track's place in the container's table
};

// Sorts the sectors from first on (one track) by ascending R, ties kept in stored order.
void SortTrack(std::vector<ListedSector>& sectors, size_t first);

class SectorListImage : public DiskImage {
 public:
  // source stays owned by the caller and must outlive the image.
  SectorListImage(ByteSource& source, ImageKind kind, std::vector<ListedSector> sectors)
      : source_(source), kind_(kind), sectors_(std::move(sectors)) {}

  ImageKind Kind() const override { return kind_; }
  uint32_t SectorSize(uint32_t sector) const override;
  uint64_t SectorCount(uint32_t) const override { return sectors_.size(); }
  // The header's notes, then one line a track: "track 0/1: 8 sectors, R 1-8, size 1024",
  // and every sector that differs from the rest of its track named after it.
  std::vector<ImageNote> Notes() const override;
  // Status 0 reads; 0xB0 delivers the data and fails; any other status, no data, or data
  // that runs past the end of the source fails with the buffer untouched.
  SectorRead ReadSector(uint32_t sector, uint32_t size, uint8_t* buffer,
                        size_t bufferSize) override;

 private:
  ByteSource& source_;
  ImageKind kind_;
  std::vector<ListedSector> sectors_;
};

}  // namespace zonpel
