// Signal handlers and the terminal settings they put back.
//
// A signal handler can reach nothing but process-wide state, so the settings to restore
// live here, in one static record, and nowhere else.
#include "host_posix/interrupt.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>

namespace zonpel {

namespace {

struct SavedTerminal {
  termios settings;  // as found, to put back
  termios keyMode;   // as set for the key wait, to set again after a suspension
  int fd;
  volatile sig_atomic_t valid;
};

SavedTerminal g_saved = {};

struct SavedScreen {
  const char* leave;
  size_t size;
  int fd;
  volatile sig_atomic_t valid;
};

SavedScreen g_screen = {};
bool g_installed = false;

// The temporary file that a way out removes.
struct TemporaryFile {
  char path[PATH_MAX + 1];
  volatile sig_atomic_t valid;
};

TemporaryFile g_temporary = {};

// unlink is safe inside a signal handler.
void RemoveTemporaryFile() {
  if (!g_temporary.valid) return;
  g_temporary.valid = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  unlink(g_temporary.path);
}

// SIGINT: the run is over at once, with status 1 and without flushing anything.
void OnInterrupt(int) {
  RestoreTerminal();
  RemoveTemporaryFile();
  _exit(1);
}

// Other ways of being ended: put the terminal back, then end as the signal would have. The
// signal is held back while the handler runs, so it takes effect once the handler returns
// (a fault then faults again, now with the default action).
void OnTermination(int sig) {
  RestoreTerminal();
  RemoveTemporaryFile();
  signal(sig, SIG_DFL);
  raise(sig);
}

void Install(int sig, void (*handler)(int), bool keepIgnored);

// Ctrl-Z during the key wait: the shell gets the terminal as it was found, and the key mode
// comes back when the process is continued.
void OnSuspend(int) {
  int savedErrno = errno;
  bool changed = g_saved.valid;
  if (changed) tcsetattr(g_saved.fd, TCSANOW, &g_saved.settings);
  struct sigaction stop = {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);  // the process stops here until it is continued
  Install(SIGTSTP, OnSuspend, false);
  if (changed && g_saved.valid) tcsetattr(g_saved.fd, TCSANOW, &g_saved.keyMode);
  errno = savedErrno;
}

void RestoreAtExit() {
  RestoreTerminal();
  RemoveTemporaryFile();
}

// Every signal whose default is to end the process and that a handler can catch, besides
// SIGINT: the terminal is put back before any of them ends zonpel. (SIGPIPE among them: a
// closed pipe on standard output ends zonpel quietly, as any filter.)
constexpr int kEndingSignals[] = {
    SIGTERM,   SIGHUP,  SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2,   SIGPIPE,
    SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGSTKFLT, SIGPWR,
    SIGSYS,    SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,  SIGILL,    SIGSEGV,
};

void Install(int sig, void (*handler)(int), bool keepIgnored) {
  struct sigaction old = {};
  if (sigaction(sig, nullptr, &old) == 0 && keepIgnored && old.sa_handler == SIG_IGN) return;
  struct sigaction action = {};
  action.sa_handler = handler;
  // Hold every other signal back while one handler runs, so that two ways out cannot
  // interleave (a fault inside the handler still ends the process).
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
}

}  // namespace

void InstallInterruptHandlers() {
  if (g_installed) return;
  g_installed = true;
  Install(SIGINT, OnInterrupt, true);
  for (int sig : kEndingSignals) Install(sig, OnTermination, true);
  // The real-time signals end the process too.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Install(sig, OnTermination, true);
  Install(SIGTSTP, OnSuspend, true);
  atexit(RestoreAtExit);
}

void RememberTerminal(int fd, const termios& saved, const termios& keyMode) {
  // The record is only marked valid once it is whole, in case a signal comes in between.
  g_saved.valid = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_saved.settings = saved;
  g_saved.keyMode = keyMode;
  g_saved.fd = fd;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_saved.valid = 1;
}

void RememberScreen(int fd, const char* leave, size_t size) {
  g_screen.valid = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_screen.leave = leave;
  g_screen.size = size;
  g_screen.fd = fd;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_screen.valid = 1;
}

void RememberTemporaryFile(const char* path) {
  size_t n = 0;
  while (path[n] != '\0' && n < PATH_MAX) ++n;
  g_temporary.valid = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  for (size_t i = 0; i < n; ++i) g_temporary.path[i] = path[i];
  g_temporary.path[n] = '\0';
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_temporary.valid = path[n] == '\0';  // a longer path is not cut into another's
}

void ForgetTemporaryFile() {
  g_temporary.valid = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void RestoreTerminal() {
  if (g_screen.valid) {
    g_screen.valid = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    int savedErrno = errno;
    const char* p = g_screen.leave;
    size_t left = g_screen.size;
    while (left > 0) {
      ssize_t n = write(g_screen.fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
    errno = savedErrno;
  }
  if (!g_saved.valid) return;
  tcsetattr(g_saved.fd, TCSANOW, &g_saved.settings);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_saved.valid = 0;
}

}  // namespace zonpel
