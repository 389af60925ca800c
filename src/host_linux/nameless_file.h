// What the whole output file (--raw) and the copied files (--copy) share on Linux: a file
// made with no name in its directory (O_TMPFILE) and given one only when it is whole.
#pragma once

#include <string>

namespace zonpel {

// The directory part of path: "." for a bare name, "/" for a name in the root.
std::string DirectoryOf(const std::string& path);

// Gives the nameless file fd the name path, never over anything of that name: through
// /proc, or where /proc is not there, by the descriptor itself (which needs more rights).
// Returns 0, or -1 with errno set.
int LinkNameless(int fd, const std::string& path);

}  // namespace zonpel
