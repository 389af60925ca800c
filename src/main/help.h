// --help and --version, the two words that a user of any Linux tool tries first.
#pragma once

#include "core/run_state.h"

namespace zonpel {

// True when the first word of the command line is exactly "--help" or "--version"; any other
// word (also "--helpx" or "-help") is a drive word as always.
bool IsInfoWord(const char* firstWord);

// Writes the short help (English, with the usage's Japanese meaning of each option) or the
// version to standard output for an info word, as zonpel's own text. Returns the exit
// status, 0.
int PrintInfo(RunState& run, const char* firstWord);

}  // namespace zonpel
