// The drive on the disk of a hard-disk container (NHD, HDI, THD): the whole disk, or a
// partition of its PC-98 table or MBR.
#include "images/boot_sector.h"
#include "images/pc98_images.h"

namespace zonpel {

namespace {

// The boot sector's bytes per sector at offset, else fallback.
uint32_t BootSectorSizeAt(ByteSource& source, uint64_t offset, uint32_t fallback) {
  uint8_t first[512] = {};
  ByteRead read = source.ReadAt(offset, first, sizeof first);
  BootSector boot;
  return ParseBootSector(first, read.Got, boot) ? boot.BytesPerSector : fallback;
}

// The drive on the disk, as OpenHardDisk says; part gets the partition that it is.
std::unique_ptr<DiskImage> ChooseOnDisk(ByteSource& source, const HardDisk& disk, int partition,
                                        std::optional<DiskPart>& part) {
  auto whole = [&]() -> std::unique_ptr<DiskImage> {
    if (partition != 0) return nullptr;  // a partition was named, and there is none
    part.reset();
    return MakeRangeImage(source, disk.Base, disk.Length, disk.SectorSize, disk.Kind, false);
  };
  uint8_t first[512] = {};
  uint64_t firstSize = disk.Length < disk.SectorSize ? disk.Length : disk.SectorSize;
  if (firstSize > sizeof first) firstSize = sizeof first;
  ByteRead read = source.ReadAt(disk.Base, first, static_cast<size_t>(firstSize));
  BootSector boot;
  if (ParseBootSector(first, read.Got, boot)) return whole();

  if (HasPc98Table(source, disk)) {
    part = FindPc98Partition(source, disk, partition);
  } else if (HasMbr(source, disk.Base)) {
    part = FindMbrPartition(source, disk.Base, disk.Length, disk.SectorSize, partition);
  } else {
    return whole();
  }
  if (!part) return whole();
  uint64_t base = disk.Base + part->Start;
  return MakeRangeImage(source, base, part->Length, BootSectorSizeAt(source, base, disk.SectorSize),
                        disk.Kind, true);
}

}  // namespace

std::unique_ptr<DiskImage> OpenHardDisk(ByteSource& source, const HardDisk& disk, int partition) {
  std::optional<DiskPart> part;
  std::unique_ptr<DiskImage> image = ChooseOnDisk(source, disk, partition, part);
  if (!image) return image;
  image->AddNotes(disk.Notes);
  NotePartitions(source, disk, disk.SectorSize, part, *image);
  return image;
}

}  // namespace zonpel
