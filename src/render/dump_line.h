// One line slot of a dump page: address, cells, character column; or page mode's filler.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/run_state.h"

namespace zonpel {

// Characters of a whole line before its "\n": hex layout and character-only layout.
inline constexpr size_t kHexLineChars = 77;
inline constexpr size_t kCharLineChars = 74;

// Prints slot (0 to 15) of page (1 for a sector's first page) of the sector in run.Buffer to
// the DumpOutput and advances LineAddress; a slot past the sector's end prints "\n" on
// standard output in page mode and nothing otherwise.
void PrintDumpLine(RunState& run, uint16_t page, uint16_t slot);

// Prints the sixteen slots of page, exactly as PrintDumpLine does them one by one.
void PrintDumpPage(RunState& run, uint16_t page);

}  // namespace zonpel
