// Picks the kind of a drive's image from its content, and finds the partition that is the
// drive on a whole disk whose first sector is a partition table.
#include "images/image_kinds.h"

#include <utility>

#include "images/pc98_images.h"

namespace zonpel {

namespace {

// The kinds of a file (not a device) after D88, in the order they are tried; false when
// the file is none of them. image is then the drive, or nullptr when the partition asked
// for is not there.
bool OpenContainer(const ImageFile& file, int partition, std::unique_ptr<DiskImage>& image) {
  ByteSource& source = *file.Source;
  using Maker = std::unique_ptr<DiskImage> (*)(ByteSource&);
  for (Maker make : {MakeNfdR0Image, MakeNfdR1Image, MakeDimImage}) {
    if (auto floppy = make(source)) {
      if (partition == 0) image = std::move(floppy);
      return true;
    }
  }
  if (auto disk = FindNhdDisk(source)) {
    image = OpenHardDisk(source, *disk, partition);
    return true;
  }
  if (auto disk = FindHdiDisk(source)) {
    image = OpenHardDisk(source, *disk, partition);
    return true;
  }
  if (auto fdi = MakeFdiImage(file)) {
    if (partition == 0) image = std::move(fdi);
    return true;
  }
  if (auto disk = FindThdDisk(source)) {
    image = OpenHardDisk(source, *disk, partition);
    return true;
  }
  return false;
}

}  // namespace

bool IsContainerImage(const ImageFile& file) {
  if (MakeD88Image(file)) return true;
  std::unique_ptr<DiskImage> image;
  return OpenContainer(file, 0, image);
}

std::unique_ptr<DiskImage> OpenDiskImage(const ImageFile& file, const DriveChoice& choice) {
  const uint64_t fileSize = file.Size();
  if (choice.HasOffset) {
    if (choice.Offset >= fileSize) return nullptr;
    return MakeFlatImage(file, choice.Offset, fileSize - choice.Offset, ImageKind::Raw);
  }
  // A floppy has no partition table, so a partition asked of it is not there.
  const int partition = choice.Partition;
  if (auto d88 = MakeD88Image(file)) return partition == 0 ? std::move(d88) : nullptr;
  if (!file.BlockDevice) {
    std::unique_ptr<DiskImage> image;
    if (OpenContainer(file, partition, image)) return image;
  }

  if (HasMbr(*file.Source, 0)) {
    // Table sectors count in the device's blocks; 512 bytes for an image file.
    uint32_t unit = file.BlockDevice && file.LogicalBlockSize != 0 ? file.LogicalBlockSize : 512;
    if (auto part = FindMbrPartition(*file.Source, 0, fileSize, unit, partition)) {
      return MakeFlatImage(file, part->Start, part->Length, ImageKind::Partition);
    }
  }
  if (partition != 0) return nullptr;
  return MakeFlatImage(file, 0, fileSize, ImageKind::Raw);
}

}  // namespace zonpel
