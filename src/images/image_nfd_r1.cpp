// NFD floppy images, revision 1: a table of 164 track offsets, each at a block with the
// track's sector IDs, the copies of each sector's data stored for its retries, and special
// reads whose data is skipped. Logical sectors are the tracks in order, within a track by
// ascending R.
#include <optional>
#include <utility>
#include <vector>

#include "images/image_fields.h"
#include "images/image_formats.h"
#include "images/nfd.h"
#include "images/pc98_images.h"
#include "images/sector_list.h"

namespace zonpel {

namespace {

inline constexpr int kTracks = 164;
inline constexpr uint64_t kTableEnd = kNfdTableStart + 4 * kTracks;
inline constexpr uint64_t kBlockHeaderSize = 16;
inline constexpr size_t kRetry = 10;        // in a sector ID
inline constexpr size_t kSpecialRetry = 9;  // in a special-read entry
inline constexpr size_t kSpecialLength = 10;

// Adds without wrapping: a sum past any file's size stays past it.
uint64_t AddCapped(uint64_t a, uint64_t b) { return a + b < a ? UINT64_MAX : a + b; }

}  // namespace

std::unique_ptr<DiskImage> MakeNfdR1Image(ByteSource& source) {
  uint64_t headerSize = 0;
  if (!ReadNfdHeaderSize(source, "T98FDDIMAGE.R1", kTableEnd, headerSize)) return nullptr;
  uint8_t offsets[4 * kTracks];
  if (!ReadExactly(source, kNfdTableStart, offsets, sizeof offsets)) return nullptr;

  // Every block and its entries lie inside the file, or the header lies; this is checked
  // for all tracks before any sector is kept.
  std::vector<ListedSector> sectors;
  std::optional<uint8_t> pda;  // the drive type of the first sector
  uint64_t data = headerSize;
  std::vector<uint8_t> entries;
  for (int t = 0; t < kTracks; ++t) {
    uint64_t at = le32(offsets + 4 * t);
    if (at == 0) continue;
    uint8_t block[kBlockHeaderSize];
    if (at < kTableEnd || at + kBlockHeaderSize > source.Size() ||
        !ReadExactly(source, at, block, sizeof block)) {
      return nullptr;
    }
    uint64_t count = le16(block);
    uint64_t specials = le16(block + 2);
    uint64_t size = (count + specials) * kNfdEntrySize;
    if (at + kBlockHeaderSize + size > source.Size()) return nullptr;
    entries.resize(size);
    if (!ReadExactly(source, at + kBlockHeaderSize, entries.data(), entries.size())) {
      return nullptr;
    }
    size_t trackStart = sectors.size();
    for (uint64_t k = 0; k < count; ++k) {
      const uint8_t* id = entries.data() + k * kNfdEntrySize;
      if (id[3] > kNfdMaxSizeCode) return nullptr;
      ListedSector s;
      s.Cylinder = id[0];
      s.Head = id[1];
      s.Number = id[2];
      s.SizeCode = id[3];
      s.SingleDensity = id[4] == 0;
      s.Deleted = id[5] != 0;
      s.Track = static_cast<uint16_t>(t);
      if (!pda) pda = id[11];
      s.Copies = static_cast<uint16_t>(id[kRetry] + 1);
      s.DataSize = uint32_t{128} << id[3];
      s.Status = id[6];
      s.DataOffset = data;  // the first of its copies
      data = AddCapped(data, (uint64_t{id[kRetry]} + 1) * s.DataSize);
      if (sectors.size() < kMaxListedSectors) sectors.push_back(s);
    }
    for (uint64_t k = count; k < count + specials; ++k) {
      const uint8_t* entry = entries.data() + k * kNfdEntrySize;
      data = AddCapped(data, (uint64_t{entry[kSpecialRetry]} + 1) * le32(entry + kSpecialLength));
    }
    SortTrack(sectors, trackStart);
  }
  auto image = std::make_unique<SectorListImage>(source, ImageKind::NfdR1, std::move(sectors));
  NoteNfdHeader(source, *image, pda);
  return image;
}

namespace {

// Whether the header alone says that the file is of this format.
bool IsNfdR1Image(const ImageFile& file) {
  uint64_t headerSize = 0;
  return ReadNfdHeaderSize(*file.Source, "T98FDDIMAGE.R1", kTableEnd, headerSize);
}

}  // namespace

extern const ImageFormat kNfdR1Format = {
    ImageKind::NfdR1, [](const ImageFile& file) { return MakeNfdR1Image(*file.Source); }, nullptr,
    IsNfdR1Image};

}  // namespace zonpel
