// Where --copy writes on Linux: directories and files under a folder, each file written
// with no name (O_TMPFILE) in its directory and linked to its name when whole, never over
// anything of that name. Where the file system has no O_TMPFILE, under a temporary name
// that the file's end removes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/host_files.h"

namespace zonpel {

// The host's files; refusal gives why a path may not be written ("" when it may).
std::unique_ptr<HostFiles> MakeHostFiles(std::function<std::string(const std::string&)> refusal);

}  // namespace zonpel
