// D88 floppy images: a header with the disk size and a table of track offsets, then each
// track's sectors, each behind a 16-byte header with its ID (C, H, R, N), the sector count
// of its track, its FDC status and its data size. Logical sectors are the sectors of the
// tracks in table order, within a track by ascending sector number R.
#include <algorithm>
#include <utility>
#include <vector>

#include "images/image_kinds.h"

namespace zonpel {

namespace {

inline constexpr uint64_t kHeaderSize = 0x2B0;
inline constexpr uint64_t kTrackTable = 0x20;
inline constexpr int kTracks = 164;
inline constexpr int kShortTracks = 160;
inline constexpr uint64_t kShortHeaderSize = kTrackTable + 4 * kShortTracks;
inline constexpr uint64_t kSectorHeaderSize = 16;
inline constexpr uint8_t kStatusNormal = 0x00;
inline constexpr uint8_t kStatusDataCrcError = 0xB0;
// Sector numbers are 16-bit, so no more are ever read; the limit also keeps a lying header
// from making a huge table.
inline constexpr size_t kMaxSectors = 65536;

struct D88Sector {
  uint64_t DataOffset = 0;
  uint16_t DataSize = 0;
  uint8_t Status = 0;
  uint8_t Number = 0;  // R
  bool DataInFile = false;
};

class D88Image : public DiskImage {
 public:
  D88Image(ByteSource& source, std::vector<D88Sector> sectors)
      : source_(source), sectors_(std::move(sectors)) {}

  ImageKind Kind() const override { return ImageKind::D88; }

  uint32_t SectorSize(uint32_t sector) const override {
    return sector < sectors_.size() ? sectors_[sector].DataSize : 0;
  }

  SectorRead ReadSector(uint32_t sector, uint32_t size, uint8_t* buffer,
                        size_t bufferSize) override {
    if (sector >= sectors_.size()) return {0, false, ReadFailure::PastEnd};
    const D88Sector& s = sectors_[sector];
    if (s.DataSize == 0 || !s.DataInFile) return {0, false, ReadFailure::NoData};
    if (s.Status != kStatusNormal && s.Status != kStatusDataCrcError) {
      return {0, false, ReadFailure::BadStatus, 0, s.Status};
    }
    // A forced size reads the sector's first bytes; more than it holds delivers all of it
    // and fails, like the short last sector of a raw image.
    if (size == 0) size = s.DataSize;
    size_t want = size < s.DataSize ? size : s.DataSize;
    if (bufferSize < want) want = bufferSize;
    ByteRead read = source_.ReadAt(s.DataOffset, buffer, want);
    if (read.Got == size && s.Status == kStatusNormal) return {read.Got, true};
    if (read.Got == want && s.Status == kStatusDataCrcError) {
      return {read.Got, false, ReadFailure::CrcError, 0, s.Status};
    }
    return FailedRead(read.Got, want, size, bufferSize, read.Error);
  }

 private:
  ByteSource& source_;
  std::vector<D88Sector> sectors_;
};

}  // namespace

std::unique_ptr<DiskImage> MakeD88Image(const ImageFile& file) {
  uint8_t header[kHeaderSize];
  const uint64_t fileSize = file.Size();
  if (file.BlockDevice || fileSize < kHeaderSize ||
      file.Source->ReadAt(0, header, kHeaderSize).Got != kHeaderSize) {
    return nullptr;
  }
  if (le32(header + 0x1C) != fileSize) return nullptr;

  // Some writers keep a table of 160 tracks only; its end is then where the first track
  // begins. The first 160 entries are always the table's, so they alone say where it ends:
  // with a short table, the last four entries hold the first sector's header. Any offset
  // into the table itself is a lie.
  uint64_t firstTrack = fileSize;
  for (int t = 0; t < kShortTracks; ++t) {
    uint32_t offset = le32(header + kTrackTable + 4 * t);
    if (offset != 0 && offset < firstTrack) firstTrack = offset;
  }
  int tracks = kTracks;
  if (firstTrack < kHeaderSize) {
    if (firstTrack < kShortHeaderSize || (firstTrack - kTrackTable) % 4 != 0) return nullptr;
    tracks = static_cast<int>((firstTrack - kTrackTable) / 4);
  }
  const uint64_t tableEnd = kTrackTable + 4 * static_cast<uint64_t>(tracks);
  for (int t = 0; t < tracks; ++t) {
    uint32_t offset = le32(header + kTrackTable + 4 * t);
    if (offset != 0 && (offset < tableEnd || offset >= fileSize)) return nullptr;
  }

  std::vector<D88Sector> sectors;
  for (int t = 0; t < tracks && sectors.size() < kMaxSectors; ++t) {
    uint64_t at = le32(header + kTrackTable + 4 * t);
    if (at == 0) continue;
    size_t trackStart = sectors.size();
    uint8_t h[kSectorHeaderSize];
    uint32_t inTrack = 1;  // until the first sector header gives the count
    for (uint32_t k = 0; k < inTrack && sectors.size() < kMaxSectors; ++k) {
      if (at + kSectorHeaderSize > fileSize) break;
      if (file.Source->ReadAt(at, h, kSectorHeaderSize).Got != kSectorHeaderSize) break;
      if (k == 0) inTrack = le16(h + 4);
      if (inTrack == 0) break;
      D88Sector s;
      s.Number = h[2];
      s.Status = h[8];
      s.DataSize = le16(h + 0x0E);
      s.DataOffset = at + kSectorHeaderSize;
      s.DataInFile = s.DataOffset + s.DataSize <= fileSize;
      sectors.push_back(s);
      at = s.DataOffset + s.DataSize;
    }
    std::stable_sort(sectors.begin() + static_cast<std::ptrdiff_t>(trackStart), sectors.end(),
                     [](const D88Sector& a, const D88Sector& b) { return a.Number < b.Number; });
  }
  return std::make_unique<D88Image>(*file.Source, std::move(sectors));
}

}  // namespace zonpel
