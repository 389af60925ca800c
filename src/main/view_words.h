// The words after --view, read by the option table, and the view run at the host's
// terminal.
#pragma once

#include "core/run_state.h"
#include "view/view.h"

namespace zonpel {

// Reads argv[2] on (DRIVE [PATH] [-Bhex] [-0|-1|-2|-C]) into request; false, with the
// reason on standard error, when a word is wrong.
bool ReadViewRequest(DosServices& dos, int argc, char** argv, ViewRequest& request);

// Runs zonpel --view over the run's services and the host's terminal. Returns the exit
// status.
int RunViewWords(RunState& run, int argc, char** argv);

}  // namespace zonpel
