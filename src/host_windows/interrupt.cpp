// The console control handler and the input mode it puts back.
//
// Windows runs the handler on a thread of its own, so the mode to restore lives here, in
// one process-wide record, and nowhere else.
#include "host_windows/interrupt.h"

#include <atomic>
#include <cstdlib>
#include <iterator>

namespace zonpel {

namespace {

struct SavedMode {
  std::atomic<HANDLE> input{nullptr};  // nullptr: nothing to put back
  std::atomic<DWORD> mode{0};
};

SavedMode g_saved;

struct SavedScreen {
  std::atomic<HANDLE> output{nullptr};  // nullptr: no screen to leave
  std::atomic<DWORD> mode{0};
};

SavedScreen g_screen;

// The main screen back, the cursor shown, wrapping on (the sequence of console/terminal.h).
constexpr wchar_t kLeaveScreen[] = L"\x1B[0m\x1B[?7h\x1B[?25h\x1B[?1049l";
bool g_installed = false;

// The temporary file that a way out removes; the handler runs on a thread of its own.
struct TemporaryFile {
  wchar_t path[32768];
  std::atomic<bool> valid{false};
};

TemporaryFile g_temporary;

void RemoveTemporaryFile() {
  if (g_temporary.valid.exchange(false)) DeleteFileW(g_temporary.path);
}

void RestoreAtExit() {
  RestoreConsoleMode();
  RemoveTemporaryFile();
}

}  // namespace

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      RestoreConsoleMode();
      RemoveTemporaryFile();
      // At once: no exit handlers, no flushing of anything still buffered.
      TerminateProcess(GetCurrentProcess(), 1);
      return TRUE;
    default:
      return FALSE;
  }
}

void InstallInterruptHandlers() {
  if (g_installed) return;
  g_installed = true;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  std::atexit(RestoreAtExit);
}

void RememberConsoleMode(HANDLE input, DWORD saved) {
  // The handle is set last, so the handler never sees it with another mode.
  g_saved.input.store(nullptr);
  g_saved.mode.store(saved);
  g_saved.input.store(input);
}

void RememberScreen(HANDLE output, DWORD saved) {
  g_screen.output.store(nullptr);
  g_screen.mode.store(saved);
  g_screen.output.store(output);
}

void RememberTemporaryFile(const std::wstring& path) {
  g_temporary.valid.store(false);
  if (path.size() >= std::size(g_temporary.path)) return;
  for (size_t i = 0; i < path.size(); ++i) g_temporary.path[i] = path[i];
  g_temporary.path[path.size()] = L'\0';
  g_temporary.valid.store(true);
}

void ForgetTemporaryFile() { g_temporary.valid.store(false); }

void RestoreConsoleMode() {
  HANDLE output = g_screen.output.exchange(nullptr);
  if (output != nullptr) {
    DWORD written = 0;
    WriteConsoleW(output, kLeaveScreen, static_cast<DWORD>(std::size(kLeaveScreen) - 1), &written,
                  nullptr);
    SetConsoleMode(output, g_screen.mode.load());
  }
  HANDLE input = g_saved.input.exchange(nullptr);
  if (input != nullptr) SetConsoleMode(input, g_saved.mode.load());
}

}  // namespace zonpel
