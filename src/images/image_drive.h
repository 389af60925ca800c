// A drive over one disk image, as every host's disk services give it: a run of sectors read
// one after another into one buffer, and the boot sector that sector 0 delivers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "images/boot_sector.h"
#include "images/image_kinds.h"

namespace zonpel {

// Reads count logical sectors from first on, each forcedSize bytes (0: its own size), one
// after another into buffer, never at or past bufferSize. Returns false at the first read
// that fails; what the reads delivered up to then stays in the buffer, and failed (when
// given) gets what that read did.
bool ReadDriveSectors(DiskImage& image, uint32_t forcedSize, uint32_t first, uint32_t count,
                      uint8_t* buffer, size_t bufferSize, SectorRead* failed = nullptr);

// The parameter block of sector 0 read as a read of the drive delivers it, so that a drive
// whose first sector fails has none. Returns whether boot was filled; read (when given)
// gets what the read of sector 0 did, so that a caller can tell a sector that cannot be
// read from one that holds no parameter block.
bool ReadDriveBootSector(DiskImage& image, uint32_t forcedSize, BootSector& boot,
                         SectorRead* read = nullptr);

}  // namespace zonpel
