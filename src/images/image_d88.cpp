// D88 floppy images: a header with the disk size and a table of track offsets, then each
// track's sectors, each behind a 16-byte header with its ID (C, H, R, N), the sector count
// of its track, its FDC status and its data size. Logical sectors are the sectors of the
// tracks in table order, within a track by ascending sector number R, read as a sector list
// (sector_list.h). A file may hold several such disks back to back (d88_set.h).
#include <string>
#include <utility>
#include <vector>

#include "images/d88_set.h"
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
inline constexpr uint8_t kSingleDensity = 0x40;
inline constexpr uint8_t kDeletedMark = 0x10;
inline constexpr uint8_t kWriteProtected = 0x10;

const char* D88MediaName(uint8_t media) {
  switch (media) {
    case 0x00:
      return "2D";
    case 0x10:
      return "2DD";
    case 0x20:
      return "2HD";
    case 0x30:
      return "1D";
    case 0x40:
      return "1DD";
    default:
      return "unknown";
  }
}

// The header's own fields as --info shows them.
void NoteD88Header(DiskImage& image, const uint8_t* header) {
  size_t n = 0;
  while (n < kD88NameSize && header[n] != 0) ++n;
  image.AddNote("d88 name", std::string(reinterpret_cast<const char*>(header), n), true);
  image.AddNote("d88 write protect", header[0x1A] == kWriteProtected ? "yes" : "no");
  image.AddNote("d88 media",
                std::string(D88MediaName(header[0x1B])) + " (" + NoteHex(header[0x1B]) + ")");
}

// The number of tracks that the table of a disk of size bytes holds (160 to 164), or 0 when
// the header lies: an offset into the table itself or at or past the disk's end.
int D88Tracks(const uint8_t* header, uint64_t size) {
  // Some writers keep a table of 160 tracks only; its end is then where the first track
  // begins. The first 160 entries are always the table's, so they alone say where it ends:
  // with a short table, the last four entries hold the first sector's header. Any offset
  // into the table itself is a lie.
  uint64_t firstTrack = size;
  for (int t = 0; t < kShortTracks; ++t) {
    uint32_t offset = le32(header + kTrackTable + 4 * t);
    if (offset != 0 && offset < firstTrack) firstTrack = offset;
  }
  int tracks = kTracks;
  if (firstTrack < kHeaderSize) {
    if (firstTrack < kShortHeaderSize || (firstTrack - kTrackTable) % 4 != 0) return 0;
    tracks = static_cast<int>((firstTrack - kTrackTable) / 4);
  }
  const uint64_t tableEnd = kTrackTable + 4 * static_cast<uint64_t>(tracks);
  for (int t = 0; t < tracks; ++t) {
    uint32_t offset = le32(header + kTrackTable + 4 * t);
    if (offset != 0 && (offset < tableEnd || offset >= size)) return 0;
  }
  return tracks;
}

// The sector list of the disk whose header lies at base, size bytes long, tracks in its
// table.
std::unique_ptr<DiskImage> ListD88Disk(ByteSource& source, const uint8_t* header, uint64_t base,
                                       uint64_t size, int tracks) {
  const uint64_t end = base + size;
  std::vector<ListedSector> sectors;
  for (int t = 0; t < tracks && sectors.size() < kMaxListedSectors; ++t) {
    uint64_t at = le32(header + kTrackTable + 4 * t);
    if (at == 0) continue;
    at += base;
    size_t trackStart = sectors.size();
    uint8_t h[kSectorHeaderSize];
    uint32_t inTrack = 1;  // until the first sector header gives the count
    for (uint32_t k = 0; k < inTrack && sectors.size() < kMaxListedSectors; ++k) {
      if (at + kSectorHeaderSize > end) break;
      if (!ReadExactly(source, at, h, kSectorHeaderSize)) break;
      if (k == 0) inTrack = le16(h + 4);
      if (inTrack == 0) break;
      ListedSector s;
      s.Cylinder = h[0];
      s.Head = h[1];
      s.Number = h[2];
      s.SizeCode = h[3];
      s.SingleDensity = h[6] == kSingleDensity;
      s.Deleted = h[7] == kDeletedMark;
      s.Track = static_cast<uint16_t>(t);
      s.Status = h[8];
      s.DataSize = le16(h + 0x0E);
      s.DataOffset = at + kSectorHeaderSize;
      // A disk of a set ends where the next one begins: data past its end is not its own.
      if (end < source.Size() && s.DataOffset + s.DataSize > end) break;
      sectors.push_back(s);
      at = s.DataOffset + s.DataSize;
    }
    SortTrack(sectors, trackStart);
  }
  auto image = std::make_unique<SectorListImage>(source, ImageKind::D88, std::move(sectors));
  NoteD88Header(*image, header);
  return image;
}

}  // namespace

std::unique_ptr<DiskImage> MakeD88Image(const ImageFile& file) {
  uint8_t header[kHeaderSize];
  const uint64_t fileSize = file.Size();
  if (file.BlockDevice || fileSize < kHeaderSize ||
      !ReadExactly(*file.Source, 0, header, kHeaderSize)) {
    return nullptr;
  }
  if (le32(header + 0x1C) != fileSize) return nullptr;
  const int tracks = D88Tracks(header, fileSize);
  if (tracks == 0) return nullptr;
  return ListD88Disk(*file.Source, header, 0, fileSize, tracks);
}

namespace {

// Whether the header alone says that the file is of this format.
bool IsD88Image(const ImageFile& file) {
  uint8_t header[kHeaderSize];
  const uint64_t fileSize = file.Size();
  return !file.BlockDevice && fileSize >= kHeaderSize &&
         ReadExactly(*file.Source, 0, header, kHeaderSize) && le32(header + 0x1C) == fileSize &&
         D88Tracks(header, fileSize) != 0;
}

}  // namespace

D88Set FindD88Set(const ImageFile& file) {
  D88Set set;
  const uint64_t fileSize = file.Size();
  uint8_t header[kHeaderSize];
  if (file.BlockDevice || fileSize < kHeaderSize ||
      !ReadExactly(*file.Source, 0, header, kHeaderSize)) {
    return set;
  }
  // Only a first disk whose header holds for its own size, shorter than the file, starts a
  // set: any other file is a single disk or no D88 at all.
  const uint64_t first = le32(header + 0x1C);
  if (first < kHeaderSize || first >= fileSize || D88Tracks(header, first) == 0) return set;
  set.What = D88SetKind::Set;
  for (uint64_t at = 0; at < fileSize;) {
    const uint64_t left = fileSize - at;
    const uint32_t number = static_cast<uint32_t>(set.Disks.size() + 1);
    if (left < kHeaderSize || !ReadExactly(*file.Source, at, header, kHeaderSize)) {
      set.What = D88SetKind::Damaged;
      set.BadDisk = number;
      set.Damage = D88Damage::CutShort;
      return set;
    }
    const uint64_t size = le32(header + 0x1C);
    if (size < kHeaderSize || D88Tracks(header, size) == 0) {
      set.What = D88SetKind::Damaged;
      set.BadDisk = number;
      set.Damage = D88Damage::LyingHeader;
      return set;
    }
    if (size > left) {
      set.What = D88SetKind::Damaged;
      set.BadDisk = number;
      set.Damage = D88Damage::CutShort;
      return set;
    }
    D88Disk disk;
    disk.Offset = at;
    disk.Size = size;
    size_t n = 0;
    while (n < kD88NameSize && header[n] != 0) ++n;
    disk.Name.assign(reinterpret_cast<const char*>(header), n);
    set.Disks.push_back(std::move(disk));
    at += size;
  }
  return set;
}

std::unique_ptr<DiskImage> OpenD88SetDisk(const ImageFile& file, const D88Disk& disk) {
  uint8_t header[kHeaderSize];
  if (!ReadExactly(*file.Source, disk.Offset, header, kHeaderSize)) return nullptr;
  const int tracks = D88Tracks(header, disk.Size);
  if (tracks == 0) return nullptr;
  return ListD88Disk(*file.Source, header, disk.Offset, disk.Size, tracks);
}

extern const ImageFormat kD88Format = {ImageKind::D88, MakeD88Image, nullptr, IsD88Image};

}  // namespace zonpel
