// The dump pass: geometry, then the status summary or the sector range page by page.
#pragma once

#include <cstdint>

#include "main/run_state.h"

namespace zonpel {

// Carries the run from the drive geometry to its end. Answers the exit status.
int RunDumpPass(RunState& run);

// Writes the header of page (1 based) of the current sector to the DumpOutput.
void PrintPageHeader(RunState& run, uint16_t page);

}  // namespace zonpel
