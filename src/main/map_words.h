// The words of zonpel --map and zonpel --find, read by the option table into a MapRequest.
//
//   zonpel --map A: [PATH] [--picture] [-Bhex] [-Ehex] [-Lhex]
//   zonpel --find A: TEXT [-Bhex] [-Ehex] [-Lhex] [-0|-1|-2]
#pragma once

#include <functional>
#include <string>

#include "core/run_state.h"
#include "map/map_command.h"

namespace zonpel {

// Reads argv[2] on (the drive, PATH or TEXT, the options) for the command of argv[1].
// Returns false, with the reason said on out's standard error, when they are wrong.
bool ReadMapRequest(TextOut& out, int argc, char** argv, MapRequest& request);

// Says, as one line through say, when the word in the drive's place (argv[2]) is not a drive
// word and a later word is (zonpel --find TEXT A:, zonpel --copy PATH A:): the drive comes
// before the expected word. The words are read as ever.
void HintDriveAfter(const std::function<void(const std::string&)>& say, int argc, char** argv,
                    const char* expected);

// Runs zonpel --map or --find (argv[1]), its words read by ReadMapRequest. Returns the exit
// status.
int RunMapWords(RunState& run, int argc, char** argv);

}  // namespace zonpel
