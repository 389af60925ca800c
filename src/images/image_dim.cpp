// DIM floppy images: a 256-byte header whose media type gives the track layout and whose
// flags say which of 170 tracks are stored; the stored tracks follow in order. Logical
// sectors run over every track, so a sector of a track left out fails.
#include <cstring>
#include <string>

#include "images/image_fields.h"
#include "images/image_formats.h"
#include "images/pc98_images.h"

namespace zonpel {

namespace {

inline constexpr uint64_t kHeaderSize = 256;
inline constexpr size_t kMarkAt = 0xAB;
inline constexpr char kMark[] = "DIFC HEADER";
inline constexpr int kTracks = 170;
inline constexpr uint8_t kStored = 1;

struct Layout {
  uint32_t SectorsPerTrack;
  uint32_t SectorSize;
};

// The track layout of a media type, or sectors 0 for a type that is not a DIM's.
Layout LayoutOf(uint8_t media) {
  switch (media) {
    case 0:
      return {8, 1024};  // 2HD
    case 1:
      return {9, 1024};  // 2HS
    case 2:
      return {15, 512};  // 2HC
    case 3:
      return {9, 1024};  // 2HDE
    case 9:
      return {18, 512};  // 2HQ
    default:
      return {0, 0};
  }
}

class DimImage : public DiskImage {
 public:
  DimImage(ByteSource& source, Layout layout, const uint8_t* flags)
      : source_(source), layout_(layout) {
    uint32_t stored = 0;
    for (int t = 0; t < kTracks; ++t) {
      // The stored tracks before this one place it in the file.
      storedIndex_[t] = flags[t] == kStored ? static_cast<int>(stored++) : -1;
      if (flags[t] == kStored) storedEnd_ = t + 1;
    }
  }

  ImageKind Kind() const override { return ImageKind::Dim; }

  uint64_t SectorCount(uint32_t) const override {
    return uint64_t{kTracks} * layout_.SectorsPerTrack;
  }
  uint64_t PlainSectorCount(uint32_t) const override {
    return static_cast<uint64_t>(storedEnd_) * layout_.SectorsPerTrack;
  }

  uint32_t SectorSize(uint32_t sector) const override {
    return sector < kTracks * layout_.SectorsPerTrack ? layout_.SectorSize : 0;
  }

  // A sector of a track that is not stored, or whose data the file lacks, fails with the
  // buffer untouched.
  SectorRead ReadSector(uint32_t sector, uint32_t size, uint8_t* buffer,
                        size_t bufferSize) override {
    if (sector >= kTracks * layout_.SectorsPerTrack) return {0, false, ReadFailure::PastEnd};
    int track = storedIndex_[sector / layout_.SectorsPerTrack];
    if (track < 0) return {0, false, ReadFailure::NoData};
    uint64_t own = layout_.SectorSize;
    uint64_t offset =
        kHeaderSize +
        (uint64_t(track) * layout_.SectorsPerTrack + sector % layout_.SectorsPerTrack) * own;
    if (offset + own > source_.Size()) return {0, false, ReadFailure::NoData};
    if (size == 0) size = layout_.SectorSize;
    size_t want = size < own ? size : static_cast<size_t>(own);
    if (bufferSize < want) want = bufferSize;
    ByteRead read = source_.ReadAt(offset, buffer, want);
    if (read.Got == size) return {read.Got, true};
    return FailedRead(read.Got, want, size, bufferSize, read.Error);
  }

 private:
  ByteSource& source_;
  Layout layout_;
  int storedIndex_[kTracks];
  int storedEnd_ = 0;  // the track after the last stored one
};

const char* MediaName(uint8_t media) {
  switch (media) {
    case 0:
      return "2HD";
    case 1:
      return "2HS";
    case 2:
      return "2HC";
    case 3:
      return "2HDE";
    case 9:
      return "2HQ";
    default:
      return "unknown";
  }
}

// The runs of the end tracks that flags leave out, "3, 154-169"; "none".
std::string TracksNotStored(const uint8_t* flags, int end) {
  std::string text;
  for (int t = 0; t < end; ++t) {
    if (flags[t] == kStored) continue;
    int last = t;
    while (last + 1 < end && flags[last + 1] != kStored) ++last;
    if (!text.empty()) text += ", ";
    text += std::to_string(t);
    if (last != t) {
      text += '-';
      text += std::to_string(last);
    }
    t = last;
  }
  return text.empty() ? "none" : text;
}

}  // namespace

std::unique_ptr<DiskImage> MakeDimImage(ByteSource& source) {
  uint8_t header[kHeaderSize];
  if (source.Size() < kHeaderSize || !ReadExactly(source, 0, header, kHeaderSize)) return nullptr;
  if (std::memcmp(header + kMarkAt, kMark, sizeof kMark - 1) != 0) return nullptr;
  Layout layout = LayoutOf(header[0]);
  if (layout.SectorsPerTrack == 0) return nullptr;
  auto image = std::make_unique<DimImage>(source, layout, header + 1);
  image->AddNote("dim media", std::string(MediaName(header[0])) + " (" + std::to_string(header[0]) +
                                  "): " + std::to_string(layout.SectorsPerTrack) + " sectors of " +
                                  std::to_string(layout.SectorSize) + " bytes a track");
  image->AddNote("dim tracks not stored", TracksNotStored(header + 1, kTracks));
  return image;
}

namespace {

// Whether the header alone says that the file is of this format.
bool IsDimImage(const ImageFile& file) {
  uint8_t header[kHeaderSize];
  return file.Source->Size() >= kHeaderSize && ReadExactly(*file.Source, 0, header, kHeaderSize) &&
         std::memcmp(header + kMarkAt, kMark, sizeof kMark - 1) == 0 &&
         LayoutOf(header[0]).SectorsPerTrack != 0;
}

}  // namespace

extern const ImageFormat kDimFormat = {
    ImageKind::Dim, [](const ImageFile& file) { return MakeDimImage(*file.Source); }, nullptr,
    IsDimImage};

}  // namespace zonpel
