// The words of zonpel --info and zonpel --raw, read by the option table into a
// ContainerRequest.
//
//   zonpel --info A:
//   zonpel --raw A: -Fgame.hdm [-Bhex] [-Ehex] [-Lhex]
#pragma once

#include "container/container_command.h"
#include "core/run_state.h"

namespace zonpel {

// Reads argv[2] on (the drive, the options) for the command of argv[1]. Returns false,
// with the reason said on standard error, when they are wrong.
bool ReadContainerRequest(DosServices& dos, int argc, char** argv, ContainerRequest& request);

// Runs zonpel --info or --raw (argv[1]), its words read by ReadContainerRequest. Returns the
// exit status (2 for wrong words).
int RunContainerWords(RunState& run, int argc, char** argv);

}  // namespace zonpel
