// The drive geometry: from DOS, or (forced mode) measured and probed.
#pragma once

#include <cstdint>

#include "core/run_state.h"

namespace zonpel {

// Fills run.Geometry for drive. Returns 0, or prints the refusal message on standard output
// and returns 1.
int EstablishDriveGeometry(RunState& run, uint8_t drive);

// The highest sector number found readable by coarse and halving steps (forced mode, -D).
uint16_t ProbeLastSector(RunState& run, uint8_t drive);

}  // namespace zonpel
