// The words of zonpel --list and zonpel --copy, read by the option table into a
// FilesRequest, and the commands run over the host's streams and files.
//
//   zonpel --list A: [PATH] [-a]
//   zonpel --copy A: PATH... [-Fdir] [-a]
#pragma once

#include "core/run_state.h"
#include "files/files_command.h"

namespace zonpel {

// Reads argv[2] on (the drive, the PATHs, the options) for the command of argv[1]. Returns
// false, with the reason said on out's standard error, when they are wrong.
bool ReadFilesRequest(FilesOut& out, int argc, char** argv, FilesRequest& request);

// Runs zonpel --list or --copy (argv[1]). Returns the exit status.
int RunFilesWords(RunState& run, int argc, char** argv);

}  // namespace zonpel
