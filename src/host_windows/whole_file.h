// Output files that take their name only when whole, on Windows: written under a temporary
// name beside the name, which every way out of the process removes, and moved over the name
// by Commit.
#pragma once

#include <memory>

#include "core/services.h"
#include "console/console.h"

namespace zonpel {

// The file of the UTF-8 name as a WholeFile, or nullptr (said on errors) when it cannot be
// made or name may not be replaced: a device path, what files refuses, a directory,
// anything else but a file.
std::unique_ptr<WholeFile> MakeWholeFile(const char* name, const OutputFiles& files,
                                         const OwnStream& errors);

}  // namespace zonpel
