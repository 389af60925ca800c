// D88 floppy images: a header with the disk size and a table of track offsets, then each
// track's sectors, each behind a 16-byte header with its ID (C, H, R, N), the sector count
// of its track, its FDC status and its data size. Logical sectors are the sectors of the
// tracks in table order, within a track by ascending sector number R, read as a sector list
// (sector_list.h).
#include <utility>
#include <vector>

#include "images/image_fields.h"
#include "images/image_formats.h"
#include "images/sector_list.h"

namespace zonpel {

namespace {

inline constexpr uint64_t kHeaderSize = 0x2B0;
inline constexpr uint64_t kTrackTable = 0x20;
inline constexpr int kTracks = 164;
inline constexpr int kShortTracks = 160;
inline constexpr uint64_t kShortHeaderSize = kTrackTable + 4 * kShortTracks;
inline constexpr uint64_t kSectorHeaderSize = 16;

}  // namespace

std::unique_ptr<DiskImage> MakeD88Image(const ImageFile& file) {
  uint8_t header[kHeaderSize];
  const uint64_t fileSize = file.Size();
  if (file.BlockDevice || fileSize < kHeaderSize ||
      !ReadExactly(*file.Source, 0, header, kHeaderSize)) {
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

  std::vector<ListedSector> sectors;
  for (int t = 0; t < tracks && sectors.size() < kMaxListedSectors; ++t) {
    uint64_t at = le32(header + kTrackTable + 4 * t);
    if (at == 0) continue;
    size_t trackStart = sectors.size();
    uint8_t h[kSectorHeaderSize];
    uint32_t inTrack = 1;  // until the first sector header gives the count
    for (uint32_t k = 0; k < inTrack && sectors.size() < kMaxListedSectors; ++k) {
      if (at + kSectorHeaderSize > fileSize) break;
      if (!ReadExactly(*file.Source, at, h, kSectorHeaderSize)) break;
      if (k == 0) inTrack = le16(h + 4);
      if (inTrack == 0) break;
      ListedSector s;
      s.Number = h[2];
      s.Status = h[8];
      s.DataSize = le16(h + 0x0E);
      s.DataOffset = at + kSectorHeaderSize;
      sectors.push_back(s);
      at = s.DataOffset + s.DataSize;
    }
    SortTrack(sectors, trackStart);
  }
  return std::make_unique<SectorListImage>(*file.Source, ImageKind::D88, std::move(sectors));
}

extern const ImageFormat kD88Format = {ImageKind::D88, MakeD88Image, nullptr};

}  // namespace zonpel
