// --map and --find on the host: their text to standard output and standard error, names
// converted with the host's Shift_JIS converter.
#pragma once

#include "core/run_state.h"

namespace zonpel {

// Runs zonpel --map or --find (argv[1]) over the run's services. Returns the exit status.
int RunMapOnHost(RunState& run, int argc, char** argv);

}  // namespace zonpel
