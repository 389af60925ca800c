// Images whose sectors lie one after another: raw images and block devices, a partition
// of a whole-disk image, and the disk that a container holds after its header.
#include <array>

#include "images/boot_sector.h"
#include "images/image_fields.h"
#include "images/image_kinds.h"

namespace zonpel {

namespace {

// Maps logical sectors onto one stretch of the source by arithmetic alone, so the sector size can
// change from one read to the next. The partition flag is kept apart from the kind, so an image of
// another kind can still report itself as a partition.
class RangeImage : public DiskImage {
 public:
  RangeImage(ByteSource& source, uint64_t base, uint64_t length, uint32_t sectorSize,
             ImageKind kind, bool partition)
      : source_(source),
        base_(base),
        length_(length),
        sectorSize_(sectorSize),
        kind_(kind),
        partition_(partition) {}

  ImageKind Kind() const override { return kind_; }
  bool IsPartition() const override { return partition_; }
  uint32_t SectorSize(uint32_t) const override { return sectorSize_; }
  uint64_t SectorCount(uint32_t forcedSize) const override {
    uint64_t size = forcedSize != 0 ? forcedSize : sectorSize_;
    return size == 0 ? 0 : (length_ + size - 1) / size;  // a short last sector counts
  }

  // With a length of 1000 and 512-byte sectors, sector 1 starts at 512, gets the remaining 488
  // bytes and is reported as failed; sector 2 would start at 1024 and is past the end.
  SectorRead ReadSector(uint32_t sector, uint32_t size, uint8_t* buffer,
                        size_t bufferSize) override {
    if (size == 0) size = sectorSize_;
    // Widened before multiplying, since a 32-bit product would wrap for high sectors and read the
    // wrong place.
    uint64_t offset = uint64_t{sector} * size;
    if (offset >= length_) return {0, false, ReadFailure::PastEnd};  // nothing delivered
    uint64_t there = length_ - offset;
    size_t want = size;
    if (there < want) want = static_cast<size_t>(there);
    if (bufferSize < want) want = bufferSize;
    ByteRead read = source_.ReadAt(base_ + offset, buffer, want);
    // Compared with the full size, not with want, so a read cut short by the image's end or the
    // buffer fails even when all the bytes it asked for arrived.
    if (read.Got == size) return {read.Got, true};
    return FailedRead(read.Got, want, size, bufferSize, read.Error);
  }

 private:
  ByteSource& source_;
  uint64_t base_;
  uint64_t length_;
  uint32_t sectorSize_;
  ImageKind kind_;
  bool partition_;
};

// The sector size of raw sectors as their first bytes show it.
uint32_t RawSectorSize(const ImageFile& file, uint64_t base, uint64_t length) {
  // Zero-filled because the range may hold fewer than 512 bytes; got tells the parser how many are
  // real.
  std::array<uint8_t, 512> first = {};
  size_t got = file.Source->ReadAt(base, first.data(), length < 512 ? length : 512).Got;
  BootSector boot;
  // The boot sector comes first, so the size it states wins even over a block device's own block
  // size.
  if (ParseBootSector(first.data(), got, boot)) return boot.BytesPerSector;
  if (file.BlockDevice && file.LogicalBlockSize != 0) return file.LogicalBlockSize;
  if (HasIsoMark(*file.Source, base, length)) return 2048;
  return 512;
}

}  // namespace

std::unique_ptr<DiskImage> MakeRangeImage(ByteSource& source, uint64_t base, uint64_t length,
                                          uint32_t sectorSize, ImageKind kind, bool partition) {
  return std::make_unique<RangeImage>(source, base, length, sectorSize, kind, partition);
}

std::unique_ptr<DiskImage> MakeFlatImage(const ImageFile& file, uint64_t base, uint64_t length,
                                         ImageKind kind) {
  // Only the size is guessed here; the range itself is taken as given, so callers must pass one
  // that lies within the file.
  return MakeRangeImage(*file.Source, base, length, RawSectorSize(file, base, length), kind,
                        kind == ImageKind::Partition);
}

}  // namespace zonpel
