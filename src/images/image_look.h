// What an image that holds no FAT boot sector looks like, for the line that tells the user
// why its drive is refused: "it looks like an ISO 9660 image".
#pragma once

#include <cstdint>

#include "images/image_kinds.h"

namespace zonpel {

enum class ImageLook : uint8_t {
  Unknown,
  Iso9660,              // the volume descriptor mark "CD001" at byte 32769
  PartitionTableNoFat,  // an MBR whose entries name no FAT partition
  Pc98PartitionTable,   // a PC-98 hard disk: its partition table in sector 1
  Pc98TableNoFat,       // a hard-disk image whose PC-98 table names no FAT partition
};

// The look of the whole image from its first bytes. A guess that only words a message.
ImageLook LookOfImage(const ImageFile& file);

// The look of the whole disk of a hard-disk image of kind (NHD, HDI, THD; Unknown for
// any other kind), whose sector 0 holds no FAT boot sector.
ImageLook LookOfHardDisk(const ImageFile& file, ImageKind kind);

// "an ISO 9660 image" and so on; nullptr for Unknown.
const char* ImageLookText(ImageLook look);

}  // namespace zonpel
