// Output files that take their name only when whole, on Linux: written with no name
// (O_TMPFILE) in the name's directory, or under a temporary name that every way out of
// the process removes, and renamed over the name by Commit.
#pragma once

#include <memory>

#include "console/console.h"
#include "core/services.h"

namespace zonpel {

// The file name as a WholeFile, or nullptr (said on errors) when it cannot be made or name
// may not be replaced: what files refuses, a directory, anything else but a regular file.
// A name that is a link to a file replaces the file it links to, so that the link stays.
// nameless false: under a temporary name even where the file system makes nameless files.
std::unique_ptr<WholeFile> MakeWholeFile(const char* name, const OutputFiles& files,
                                         const OwnStream& errors, bool nameless = true);

}  // namespace zonpel
