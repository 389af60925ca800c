// The emulator containers that an image file may be, one entry for each format, in the
// order they are tried. Each format's file exports its entry; the table in image_kinds.cpp
// holds them, so a new format is one file and one row there.
#pragma once

#include <memory>
#include <optional>
#include <span>

#include "images/byte_source.h"
#include "images/image_kinds.h"
#include "images/pc98_images.h"

namespace zonpel {

// How to tell a format from its header and open it. A format has one of the two makers; a
// floppy format also its probe.
struct ImageFormat {
  ImageKind Kind;
  // A floppy image: its drive when the file is of this format, else nullptr.
  std::unique_ptr<DiskImage> (*OpenFloppy)(const ImageFile& file);
  // A hard-disk container: where it keeps its disk when the source is of this format.
  std::optional<HardDisk> (*FindDisk)(ByteSource& source);
  // A floppy image: whether its header says that the file is of this format, read from the
  // header alone (the sectors are not listed).
  bool (*Probe)(const ImageFile& file);
};

extern const ImageFormat kD88Format;    // image_d88.cpp
extern const ImageFormat kNfdR0Format;  // image_nfd_r0.cpp
extern const ImageFormat kNfdR1Format;  // image_nfd_r1.cpp
extern const ImageFormat kDimFormat;    // image_dim.cpp
extern const ImageFormat kNhdFormat;    // image_nhd.cpp
extern const ImageFormat kHdiFormat;    // image_hdi.cpp
extern const ImageFormat kFdiFormat;    // image_fdi.cpp
extern const ImageFormat kThdFormat;    // image_thd.cpp

// Every format, in the order the formats are tried: the first whose header fits the file
// is its kind. Block devices are none of them.
std::span<const ImageFormat* const> ImageFormats();

// The entry of kind, or nullptr for a kind that is no container (raw, partition).
const ImageFormat* FindImageFormat(ImageKind kind);

}  // namespace zonpel
