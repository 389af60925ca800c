// NFD floppy images, revision 0: after the header's fields a fixed table of 163 tracks of
// 26 sector IDs (C 0xFF: no sector), then the data of the IDs in table order. Logical
// sectors are the tracks in order, within a track by ascending R.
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

inline constexpr int kTracks = 163;
inline constexpr int kSectorsPerTrack = 26;
inline constexpr uint64_t kTableSize = uint64_t{kTracks} * kSectorsPerTrack * kNfdEntrySize;
inline constexpr uint8_t kNoSector = 0xFF;

}  // namespace

std::unique_ptr<DiskImage> MakeNfdR0Image(ByteSource& source) {
  uint64_t headerSize = 0;
  if (!ReadNfdHeaderSize(source, "T98FDDIMAGE.R0", kNfdTableStart + kTableSize, headerSize)) {
    return nullptr;
  }
  std::vector<uint8_t> table(kTableSize);
  if (!ReadExactly(source, kNfdTableStart, table.data(), table.size())) return nullptr;

  std::vector<ListedSector> sectors;
  std::optional<uint8_t> pda;  // the drive type of the first sector
  uint64_t data = headerSize;
  for (int t = 0; t < kTracks; ++t) {
    size_t trackStart = sectors.size();
    for (int k = 0; k < kSectorsPerTrack; ++k) {
      const uint8_t* id =
          table.data() + (static_cast<uint64_t>(t) * kSectorsPerTrack + k) * kNfdEntrySize;
      if (id[0] == kNoSector) continue;
      if (id[3] > kNfdMaxSizeCode) return nullptr;
      ListedSector s;
      s.Cylinder = id[0];
      s.Head = id[1];
      s.Number = id[2];
      s.SizeCode = id[3];
      s.SingleDensity = id[4] == 0;
      s.Deleted = id[5] != 0;
      s.Track = static_cast<uint16_t>(t);
      if (!pda) pda = id[10];
      s.DataSize = uint32_t{128} << id[3];
      s.Status = id[6];
      s.DataOffset = data;
      data += s.DataSize;
      sectors.push_back(s);
    }
    SortTrack(sectors, trackStart);
  }
  auto image = std::make_unique<SectorListImage>(source, ImageKind::NfdR0, std::move(sectors));
  NoteNfdHeader(source, *image, pda);
  return image;
}

namespace {

// Whether the header alone says that the file is of this format.
bool IsNfdR0Image(const ImageFile& file) {
  uint64_t headerSize = 0;
  return ReadNfdHeaderSize(*file.Source, "T98FDDIMAGE.R0", kNfdTableStart + kTableSize, headerSize);
}

}  // namespace

extern const ImageFormat kNfdR0Format = {
    ImageKind::NfdR0, [](const ImageFile& file) { return MakeNfdR0Image(*file.Source); }, nullptr,
    IsNfdR0Image};
}  // namespace zonpel
