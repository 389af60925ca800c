// Reading one sector, plainly or (forced mode) with the fill-pattern checks.
#pragma once

#include <cstdint>

#include "core/run_state.h"

namespace zonpel {

// Reads count sectors from first on into buffer (the SectorBuffer). Returns 0 when the
// sector counts as read, 1 otherwise. In forced mode with -D prints a progress line.
uint16_t ReadSector(RunState& run, uint8_t drive, uint8_t* buffer, uint16_t count, uint16_t first);

}  // namespace zonpel
