// zonpel's entry: the command line into the DumpSettings, the output file, the usage,
// the drive index; then the dump pass.
#pragma once

#include "core/run_state.h"
#include "main/options.h"

namespace zonpel {

// Runs zonpel for argc/argv. Returns the exit status, 0 or 1.
int ZonpelMain(RunState& run, int argc, char** argv);

// Applies one option word to the settings, by its row of the option table. Returns false
// when its second character names no option of the dump (the command line is then invalid).
bool ApplyOptionWord(DumpSettings& settings, const char* word, const char* driveWord);

// Writes the banner and the usage lines to standard output.
void PrintUsage(RunState& run);

}  // namespace zonpel
