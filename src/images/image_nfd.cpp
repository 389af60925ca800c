// NFD floppy images, revisions 0 and 1. Both begin with an ID and the header size; each
// sector ID gives C, H, R, N (data of 128 << N bytes) and the FDC status of the read that
// made the image. Revision 0 holds a fixed table of 163 tracks of 26 IDs (C 0xFF: no
// sector); revision 1 points at a block per track with its IDs, the copies of each
// sector's data stored for its retries, and special reads whose data is skipped. Logical
// sectors are the tracks in order, within a track by ascending R.
#include <cstring>
#include <utility>
#include <vector>

#include "images/image_fields.h"
#include "images/image_formats.h"
#include "images/pc98_images.h"
#include "images/sector_list.h"

namespace zonpel {

namespace {

inline constexpr size_t kIdSize = 15;  // the ID with its NUL
inline constexpr uint64_t kHeaderSizeField = 0x110;
inline constexpr uint64_t kTableStart = 0x120;
inline constexpr uint64_t kEntrySize = 16;
inline constexpr uint8_t kMaxSizeCode = 7;  // 16384 bytes

inline constexpr int kR0Tracks = 163;
inline constexpr int kR0SectorsPerTrack = 26;
inline constexpr uint64_t kR0TableSize = uint64_t{kR0Tracks} * kR0SectorsPerTrack * kEntrySize;
inline constexpr uint8_t kR0NoSector = 0xFF;

inline constexpr int kR1Tracks = 164;
inline constexpr uint64_t kR1TableEnd = kTableStart + 4 * kR1Tracks;
inline constexpr uint64_t kR1BlockHeaderSize = 16;
inline constexpr size_t kR1Retry = 10;        // in a sector ID
inline constexpr size_t kR1SpecialRetry = 9;  // in a special-read entry
inline constexpr size_t kR1SpecialLength = 10;

// The header size when the source starts with id and the header fits in it.
bool ReadHeaderSize(ByteSource& source, const char* id, uint64_t minimum, uint64_t& headerSize) {
  uint8_t head[kTableStart];
  if (source.Size() < minimum || !ReadExactly(source, 0, head, sizeof head)) return false;
  if (std::memcmp(head, id, kIdSize) != 0) return false;
  headerSize = le32(head + kHeaderSizeField);
  return headerSize >= minimum && headerSize <= source.Size();
}

// Adds without wrapping: a sum past any file's size stays past it.
uint64_t AddCapped(uint64_t a, uint64_t b) { return a + b < a ? UINT64_MAX : a + b; }

}  // namespace

std::unique_ptr<DiskImage> MakeNfdR0Image(ByteSource& source) {
  uint64_t headerSize = 0;
  if (!ReadHeaderSize(source, "T98FDDIMAGE.R0", kTableStart + kR0TableSize, headerSize)) {
    return nullptr;
  }
  std::vector<uint8_t> table(kR0TableSize);
  if (!ReadExactly(source, kTableStart, table.data(), table.size())) return nullptr;

  std::vector<ListedSector> sectors;
  uint64_t data = headerSize;
  for (int t = 0; t < kR0Tracks; ++t) {
    size_t trackStart = sectors.size();
    for (int k = 0; k < kR0SectorsPerTrack; ++k) {
      const uint8_t* id =
          table.data() + (static_cast<uint64_t>(t) * kR0SectorsPerTrack + k) * kEntrySize;
      if (id[0] == kR0NoSector) continue;
      if (id[3] > kMaxSizeCode) return nullptr;
      ListedSector s;
      s.Number = id[2];
      s.DataSize = uint32_t{128} << id[3];
      s.Status = id[6];
      s.DataOffset = data;
      data += s.DataSize;
      sectors.push_back(s);
    }
    SortTrack(sectors, trackStart);
  }
  return std::make_unique<SectorListImage>(source, ImageKind::NfdR0, std::move(sectors));
}

std::unique_ptr<DiskImage> MakeNfdR1Image(ByteSource& source) {
  uint64_t headerSize = 0;
  if (!ReadHeaderSize(source, "T98FDDIMAGE.R1", kR1TableEnd, headerSize)) return nullptr;
  uint8_t offsets[4 * kR1Tracks];
  if (!ReadExactly(source, kTableStart, offsets, sizeof offsets)) return nullptr;

  // Every block and its entries lie inside the file, or the header lies; this is checked
  // for all tracks before any sector is kept.
  std::vector<ListedSector> sectors;
  uint64_t data = headerSize;
  std::vector<uint8_t> entries;
  for (int t = 0; t < kR1Tracks; ++t) {
    uint64_t at = le32(offsets + 4 * t);
    if (at == 0) continue;
    uint8_t block[kR1BlockHeaderSize];
    if (at < kR1TableEnd || at + kR1BlockHeaderSize > source.Size() ||
        !ReadExactly(source, at, block, sizeof block)) {
      return nullptr;
    }
    uint64_t count = le16(block);
    uint64_t specials = le16(block + 2);
    uint64_t size = (count + specials) * kEntrySize;
    if (at + kR1BlockHeaderSize + size > source.Size()) return nullptr;
    entries.resize(size);
    if (!ReadExactly(source, at + kR1BlockHeaderSize, entries.data(), entries.size())) {
      return nullptr;
    }
    size_t trackStart = sectors.size();
    for (uint64_t k = 0; k < count; ++k) {
      const uint8_t* id = entries.data() + k * kEntrySize;
      if (id[3] > kMaxSizeCode) return nullptr;
      ListedSector s;
      s.Number = id[2];
      s.DataSize = uint32_t{128} << id[3];
      s.Status = id[6];
      s.DataOffset = data;  // the first of its copies
      data = AddCapped(data, (uint64_t{id[kR1Retry]} + 1) * s.DataSize);
      if (sectors.size() < kMaxListedSectors) sectors.push_back(s);
    }
    for (uint64_t k = count; k < count + specials; ++k) {
      const uint8_t* entry = entries.data() + k * kEntrySize;
      data =
          AddCapped(data, (uint64_t{entry[kR1SpecialRetry]} + 1) * le32(entry + kR1SpecialLength));
    }
    SortTrack(sectors, trackStart);
  }
  return std::make_unique<SectorListImage>(source, ImageKind::NfdR1, std::move(sectors));
}

extern const ImageFormat kNfdR0Format = {
    ImageKind::NfdR0, [](const ImageFile& file) { return MakeNfdR0Image(*file.Source); }, nullptr};
extern const ImageFormat kNfdR1Format = {
    ImageKind::NfdR1, [](const ImageFile& file) { return MakeNfdR1Image(*file.Source); }, nullptr};

}  // namespace zonpel
