// The search of --find: a drive's sectors read in order as one stream, so that a text that
// runs over from one sector into the next is found, and each match placed at its sector and
// the byte in it where it starts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "volume/sector_source.h"

namespace zonpel {

// Calls found(sector, offset) for each place from sector first to last (or the drive's end)
// where pattern (not empty) starts, in order; unreadable(first, last) for each run of
// sectors that cannot be read, which are skipped (no match runs across them).
void SearchSectors(SectorSource& source, uint32_t first, uint32_t last, std::string_view pattern,
                   const std::function<void(uint32_t sector, uint32_t offset)>& found,
                   const std::function<void(uint32_t first, uint32_t last)>& unreadable);

// The bytes to look for: text (UTF-8) as Shift_JIS, or as the JIS X 0208 codes of its
// Shift_JIS pairs (ASCII staying as it is). False when a character has no such code.
bool ShiftJisToJis(std::string_view shiftJis, std::string& jis);

}  // namespace zonpel
