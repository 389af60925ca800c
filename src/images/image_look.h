// What an image that holds no FAT boot sector looks like, for the line that tells the user
// why its drive is refused: "it looks like an ISO 9660 image".
#pragma once

#include <cstdint>

#include "images/image_kinds.h"

namespace zonpel {

// The look of the whole image from its first bytes. A guess that only words a message.
ImageLook LookOfImage(const ImageFile& file);

// The look of the whole disk of a hard-disk image of kind (NHD, HDI, THD; Unknown for
// any other kind), whose sector 0 holds no FAT boot sector.
ImageLook LookOfHardDisk(const ImageFile& file, ImageKind kind);

}  // namespace zonpel
