// Where --copy writes on Windows: directories and files under a folder, each file written
// under a temporary name in its directory, deleted on any way out until it is whole, then
// moved to its name, never over anything of that name. Names and paths are UTF-8, handed to
// Windows as UTF-16, past MAX_PATH by the \\?\ form.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/host_files.h"

namespace zonpel {

// The host's files; refusal gives why a path may not be written ("" when it may).
std::unique_ptr<HostFiles> MakeHostFiles(std::function<std::string(const std::string&)> refusal);

}  // namespace zonpel
