// One line slot of a dump page: address, cells, character column; or page mode's filler.
#pragma once

#include <cstdint>

#include "main/run_state.h"

namespace zonpel {

// Prints slot (0 to 15) of page (1 for a sector's first page) of the sector in run.Buffer to
// the DumpOutput and advances LineAddress; a slot past the sector's end prints "\n" on
// standard output in page mode and nothing otherwise.
void PrintDumpLine(RunState& run, uint16_t page, uint16_t slot);

}  // namespace zonpel
