// The dump pass: geometry, then the status summary or the sector range page by page.
#pragma once

#include <cstdint>

#include "core/run_state.h"

namespace zonpel {

// Carries the run from the drive geometry to its end. Returns the exit status.
int RunDumpPass(RunState& run);

// Writes the header of page (1 based) of the current sector to the DumpOutput.
void PrintPageHeader(RunState& run, uint16_t page);

// The number of pages that one sector takes under the current layout (never 0 for a sector
// of 1 to 2048 bytes).
uint16_t PagesPerSector(const RunState& run);

}  // namespace zonpel
