// The interrupt key and the terminal's settings on every way out of the process.
//
// SIGINT ends the process at once with status 1: nothing more is written and buffered text
// is dropped, but terminal settings changed for a key wait are put back first. Every other
// signal that ends a process (SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGPIPE, the
// faults, ...) keeps its usual effect and also puts the settings back; so do a normal exit
// and exit(). Ctrl-Z (SIGTSTP) puts them back while the process is stopped. A signal that
// was ignored when zonpel started stays ignored.
#pragma once

#include <termios.h>

#include <cstddef>

namespace zonpel {

// Installs the signal handlers and the exit hook. A signal that the parent set to be
// ignored stays ignored. Calling it again does nothing.
void InstallInterruptHandlers();

// Records that the terminal on fd had the settings saved before they were changed to
// keyMode, so that every way out of the process puts them back, and a suspension (Ctrl-Z)
// puts them back until the process is continued.
void RememberTerminal(int fd, const termios& saved, const termios& keyMode);

// Records that the terminal on fd shows a screen of zonpel's own (--view), so that every
// way out of the process first writes leave (size bytes, kept by the caller for the whole
// run) to it: the alternate screen left, the cursor shown.
void RememberScreen(int fd, const char* leave, size_t size);

// Writes the recorded screen's leave sequence, if any, and puts the recorded settings back,
// if any, and forgets both. Safe inside a signal handler.
void RestoreTerminal();

// Records the path of a temporary file (at most PATH_MAX bytes) that every way out of the
// process removes: an interrupt, a signal that ends it, exit. One at a time; a later one
// takes the place of the first.
void RememberTemporaryFile(const char* path);

// The temporary file is whole or gone: no way out removes it any more.
void ForgetTemporaryFile();

}  // namespace zonpel
