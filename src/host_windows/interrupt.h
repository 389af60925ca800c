// Ctrl-C, Ctrl-Break and the console's input mode on every way out of the process.
//
// Ctrl-C and Ctrl-Break end the process at once with status 1: nothing more is written and
// buffered text is dropped, but a console input mode changed for a key wait is put back
// first. Closing the console window does the same. A process started with Ctrl-C ignored
// keeps ignoring it.
#pragma once

#include <windows.h>

#include <string>

namespace zonpel {

// Installs the console control handler and the exit hook. Calling it again does nothing.
void InstallInterruptHandlers();

// What the handler does with one console control event: for Ctrl-C, Ctrl-Break and the
// console's close, the console mode is put back and the process ends with status 1; any
// other event returns FALSE (not handled).
BOOL WINAPI OnConsoleControl(DWORD event);

// Records that the console input handle had the mode saved before it was changed for a key
// wait, so that every way out of the process puts it back.
void RememberConsoleMode(HANDLE input, DWORD saved);

// Records that the console output handle shows a screen of zonpel's own (--view) and had
// the mode saved before, so that every way out of the process leaves that screen (the
// main screen back, the cursor shown) and puts the mode back.
void RememberScreen(HANDLE output, DWORD saved);

// Leaves the recorded screen and puts the recorded modes back, if any, and forgets them.
// Safe on the handler's thread.
void RestoreConsoleMode();

// Records the path of a temporary file that every way out of the process removes (Ctrl-C,
// Ctrl-Break, the console's close, exit). One at a time; a later one takes the place of the
// first. The file must be open with FILE_SHARE_DELETE.
void RememberTemporaryFile(const std::wstring& path);

// The temporary file is whole or gone: no way out removes it any more.
void ForgetTemporaryFile();

}  // namespace zonpel
