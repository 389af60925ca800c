// Picks the kind of a drive's image from its content, and finds the partition that is the
// drive on a whole disk whose first sector is a partition table.
#include "images/image_kinds.h"

#include <utility>

#include "images/image_formats.h"
#include "images/pc98_images.h"

namespace zonpel {

namespace {

// The containers in the order they are tried, one row for each format.
const ImageFormat* const kFormats[] = {
    &kD88Format, &kNfdR0Format, &kNfdR1Format, &kDimFormat,
    &kNhdFormat, &kHdiFormat,   &kFdiFormat,   &kThdFormat,
};

// The container that the file (not a device) is, tried in the table's order; false when it
// is none. image is then the drive, or nullptr when the partition asked for is not there.
bool OpenContainer(const ImageFile& file, int partition, std::unique_ptr<DiskImage>& image) {
  if (file.BlockDevice) return false;
  for (const ImageFormat* format : kFormats) {
    if (format->OpenFloppy != nullptr) {
      std::unique_ptr<DiskImage> floppy = format->OpenFloppy(file);
      if (!floppy) continue;
      // A floppy has no partition table, so a partition asked of it is not there.
      if (partition == 0) image = std::move(floppy);
      return true;
    }
    if (std::optional<HardDisk> disk = format->FindDisk(*file.Source)) {
      image = OpenHardDisk(*file.Source, *disk, partition);
      return true;
    }
  }
  return false;
}

}  // namespace

bool IsContainerImage(const ImageFile& file) {
  if (file.BlockDevice) return false;
  // Each format's probe step, in the table's order: its header alone, no image built.
  for (const ImageFormat* format : kFormats) {
    if (format->Probe != nullptr ? format->Probe(file)
                                 : format->FindDisk(*file.Source).has_value()) {
      return true;
    }
  }
  return false;
}

std::unique_ptr<DiskImage> OpenDiskImage(const ImageFile& file, const DriveChoice& choice) {
  const uint64_t fileSize = file.Size();
  if (choice.HasOffset) {
    if (choice.Offset >= fileSize) return nullptr;
    return MakeFlatImage(file, choice.Offset, fileSize - choice.Offset, ImageKind::Raw);
  }
  const int partition = choice.Partition;
  std::unique_ptr<DiskImage> image;
  if (OpenContainer(file, partition, image)) return image;

  if (HasMbr(*file.Source, 0)) {
    // Table sectors count in the device's blocks; 512 bytes for an image file.
    uint32_t unit = file.BlockDevice && file.LogicalBlockSize != 0 ? file.LogicalBlockSize : 512;
    if (auto part = FindMbrPartition(*file.Source, 0, fileSize, unit, partition)) {
      std::unique_ptr<DiskImage> image =
          MakeFlatImage(file, part->Start, part->Length, ImageKind::Partition);
      HardDisk disk;
      disk.Length = fileSize;
      disk.SectorSize = unit;
      NotePartitions(*file.Source, disk, unit, part, *image);
      return image;
    }
  }
  if (partition != 0) return nullptr;
  return MakeFlatImage(file, 0, fileSize, ImageKind::Raw);
}

const char* ImageKindName(ImageKind kind) {
  switch (kind) {
    case ImageKind::Raw:
      return "raw";
    case ImageKind::Partition:
      return "raw, partitioned";
    case ImageKind::D88:
      return "D88";
    case ImageKind::Fdi:
      return "FDI";
    case ImageKind::NfdR0:
      return "NFD r0";
    case ImageKind::NfdR1:
      return "NFD r1";
    case ImageKind::Dim:
      return "DIM";
    case ImageKind::Nhd:
      return "NHD";
    case ImageKind::Hdi:
      return "HDI";
    case ImageKind::Thd:
      return "THD";
  }
  return "unknown";
}

std::span<const ImageFormat* const> ImageFormats() { return kFormats; }

const ImageFormat* FindImageFormat(ImageKind kind) {
  for (const ImageFormat* format : kFormats) {
    if (format->Kind == kind) return format;
  }
  return nullptr;
}

}  // namespace zonpel
