// The map as a picture: one cell a cluster (or an even run of sectors, so that the whole
// volume fits in 24 lines), each cell the letter of the role that holds most of it, and a
// legend with what one cell is and the count of each role.
#pragma once

#include <cstdint>

#include "map/map_command.h"
#include "volume/fat_volume.h"

namespace zonpel {

// Draws the sectors first to last of map (cut to the volume). target: an owner whose cells
// alone are drawn (the rest as '.'), or FatVolume::kNoOwner. At a terminal each letter has a
// colour of its own.
void DrawPicture(const FatVolume& map, uint32_t target, uint32_t first, uint32_t last,
                 TextOut& out);

}  // namespace zonpel
