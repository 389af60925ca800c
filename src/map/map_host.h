// --map and --find over the run's services: their lines to standard output and standard
// error as zonpel's own text.
#pragma once

#include "core/run_state.h"

namespace zonpel {

// Runs zonpel --map or --find (argv[1]) over the run's services. Returns the exit status.
int RunMapOnHost(RunState& run, int argc, char** argv);

}  // namespace zonpel
