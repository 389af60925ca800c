// Images whose sectors lie one after another: raw images and block devices, a partition
// of a whole-disk image, and the data of an FDI image after its header.
#include <array>

#include "images/boot_sector.h"
#include "images/image_kinds.h"

namespace zonpel {

namespace {

// Everything here ends in a RangeImage, which finds a sector by multiplication inside one window
// of the source. The makers differ in where the sector size comes from: the caller, the content of
// the window, or an FDI header that must agree with the file size.
inline constexpr uint64_t kIsoMarkOffset = 32769;  // "CD001" in the first volume descriptor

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

  SectorRead ReadSector(uint32_t sector, uint32_t size, uint8_t* buffer,
                        size_t bufferSize) override {
    if (size == 0) size = sectorSize_;
    // A forced size also moves the sector: sector 3 starts at 1536 with 512 bytes, but at 3072
    // with 1024. The product is made in 64 bits so that high sectors do not wrap.
    uint64_t offset = uint64_t{sector} * size;
    if (offset >= length_) return {0, false, ReadFailure::PastEnd};  // nothing delivered
    uint64_t there = length_ - offset;
    size_t want = size;
    if (there < want) want = static_cast<size_t>(there);
    if (bufferSize < want) want = bufferSize;
    ByteRead read = source_.ReadAt(base_ + offset, buffer, want);
    // Success is measured against size, not want. In a window of 1000 bytes, sector 1 of 512 bytes
    // delivers the 488 that are left and still fails.
    if (read.Got == size) return {read.Got, true};
    return FailedRead(read.Got, want, size, bufferSize, read.Error);
  }

 private:
  ByteSource& source_;
  uint64_t base_;
  uint64_t length_;
  uint32_t sectorSize_;
  ImageKind kind_;
  // Kept apart from kind_ because a partition inside a hard-disk container reports the container's
  // kind.
  bool partition_;
};

// The sector size of raw sectors as their first bytes show it.
uint32_t RawSectorSize(const ImageFile& file, uint64_t base, uint64_t length) {
  std::array<uint8_t, 512> first = {};
  size_t got = file.Source->ReadAt(base, first.data(), length < 512 ? length : 512).Got;
  BootSector boot;
  // The boot sector comes before the device's block size, since a file system may use larger
  // sectors than the device.
  if (ParseBootSector(first.data(), got, boot)) return boot.BytesPerSector;
  if (file.BlockDevice && file.LogicalBlockSize != 0) return file.LogicalBlockSize;
  uint8_t mark[5] = {};
  // The mark follows one type byte in sector 16, at 16 × 2048 + 1, so the window must hold at
  // least 32774 bytes.
  if (length >= kIsoMarkOffset + 5 &&
      file.Source->ReadAt(base + kIsoMarkOffset, mark, 5).Got == 5 && mark[0] == 'C' &&
      mark[1] == 'D' && mark[2] == '0' && mark[3] == '0' && mark[4] == '1') {
    return 2048;
  }
  return 512;
}

}  // namespace

std::unique_ptr<DiskImage> MakeRangeImage(ByteSource& source, uint64_t base, uint64_t length,
                                          uint32_t sectorSize, ImageKind kind, bool partition) {
  return std::make_unique<RangeImage>(source, base, length, sectorSize, kind, partition);
}

std::unique_ptr<DiskImage> MakeFlatImage(const ImageFile& file, uint64_t base, uint64_t length,
                                         ImageKind kind) {
  return MakeRangeImage(*file.Source, base, length, RawSectorSize(file, base, length), kind,
                        kind == ImageKind::Partition);
}

std::unique_ptr<DiskImage> MakeFdiImage(const ImageFile& file) {
  uint8_t h[32];
  if (file.BlockDevice || file.Size() < 32 || file.Source->ReadAt(0, h, 32).Got != 32) {
    return nullptr;
  }
  uint64_t headerSize = le32(h + 8);
  uint64_t dataSize = le32(h + 12);
  uint64_t sectorSize = le32(h + 16);
  uint64_t sectors = le32(h + 20);
  uint64_t surfaces = le32(h + 24);
  uint64_t cylinders = le32(h + 28);
  if (headerSize < 32 || headerSize + dataSize != file.Size()) return nullptr;
  // Multiplied one factor at a time so that a lying header cannot overflow the product.
  if (sectorSize == 0 || sectorSize > 0xFFFF || sectors == 0 || surfaces == 0 || cylinders == 0) {
    return nullptr;
  }
  // The 16-bit cap on sectorSize keeps this first product within 48 bits. Each later one
  // multiplies a value no larger than the 32-bit dataSize by a 32-bit factor, which fits in 64
  // bits. For example, 1024 × 8 × 2 × 77 must equal a dataSize of 1261568.
  uint64_t product = sectorSize * sectors;
  if (product > dataSize) return nullptr;
  product *= surfaces;
  if (product > dataSize) return nullptr;
  product *= cylinders;
  if (product != dataSize) return nullptr;
  return MakeRangeImage(*file.Source, headerSize, dataSize, static_cast<uint32_t>(sectorSize),
                        ImageKind::Fdi, false);
}

}  // namespace zonpel
