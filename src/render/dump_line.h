// One line slot of a dump page: address, cells, character column; or page mode's filler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/run_state.h"

namespace zonpel {

// Characters of a whole line before its "\n": hex layout and character-only layout.
inline constexpr size_t kHexLineChars = 77;
inline constexpr size_t kCharLineChars = 74;
// Room for the longest line and its "\n".
inline constexpr size_t kDumpLineSize = kHexLineChars + 1;
using DumpLineChars = std::array<char, kDumpLineSize>;

// Prints slot (0 to 15) of page (1 for a sector's first page) of the sector in run.Buffer to
// the DumpOutput and advances LineAddress; a slot past the sector's end prints "\n" on
// standard output in page mode and nothing otherwise.
void PrintDumpLine(RunState& run, uint16_t page, uint16_t slot);

// True when slot of page lies within the sector, that is when it makes a dump line.
bool SlotHoldsLine(const RunState& run, uint16_t page, uint16_t slot);

// Formats the dump line of a slot that holds one into out, "\n" included, without writing
// it anywhere; rebuilds run.Text and advances LineAddress. Answers the length.
size_t FormatDumpLine(RunState& run, uint16_t page, uint16_t slot, DumpLineChars& out);

// The hex layout's two groups of eight cells for the slot, written at out; the line's 16 bytes
// go to run.Text. Answers the position after the cells.
char* PrintHexCells(RunState& run, uint16_t page, uint16_t slot, char* out);

// The character-only layout's blank, written at out; the line's bytes (64, fewer for a last
// line cut by the sector's end) go to run.Text. Answers the position after the blank and sets
// count to the number of bytes copied.
char* CopyCharCells(RunState& run, uint16_t page, uint16_t slot, char* out, uint16_t& count);

}  // namespace zonpel
