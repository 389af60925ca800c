// The terminal of --view on a POSIX host: termios, TIOCGWINSZ and SIGWINCH.
#pragma once

#include <memory>

#include "console/terminal.h"

namespace zonpel {

// The terminal that inFd and outFd are (standard input and output), drawn in UTF-8 or in
// Shift_JIS as utf8 says.
std::unique_ptr<Terminal> MakeHostTerminal(int inFd, int outFd, bool utf8, bool ambiguousWide);

}  // namespace zonpel
