// --map and --find over the run's services: their lines to standard output and standard
// error as zonpel's own text.
#pragma once

#include "core/run_state.h"
#include "map/map_command.h"

namespace zonpel {

// Reads the words of argv into request; false, with the reason said on out, when they are
// wrong (main reads them by its option table).
using MapRequestReader = bool (*)(TextOut& out, int argc, char** argv, MapRequest& request);

// Whether the picture may have colours at a terminal, from the environment's NO_COLOR and
// TERM (null when not set): never with NO_COLOR set to anything, nor with TERM=dumb.
bool ColoursAllowed(const char* noColor, const char* term);

// Runs zonpel --map or --find (argv[1]) over the run's services, its words read by read;
// colours: whether the picture may have them at a terminal. Returns the exit status.
int RunMapOnHost(RunState& run, int argc, char** argv, MapRequestReader read, bool colours);

}  // namespace zonpel
