// The map as a picture: one cell a cluster (or an even run of sectors, so that the whole
// volume fits in 24 lines), each cell the letter of the role that holds most of it, and a
// legend with what one cell is and the count of each role.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/map_command.h"
#include "map/map_runs.h"
#include "volume/volume.h"

namespace zonpel {

// Draws the sectors first to last of map (cut to the volume). target: the runs of one file
// or directory (ForEachRunOf), whose cells are drawn as '#' (the rest as '.') and whose
// sectors the legend counts beside the drive's, its path targetPath; or null. Colours where
// out takes them.
void DrawPicture(const Volume& map, const std::vector<MapRun>* target,
                 const std::string& targetPath, uint32_t first, uint32_t last, TextOut& out);

}  // namespace zonpel
