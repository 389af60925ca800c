// The view's terminal over termios. The settings and the screen are recorded with the
// interrupt handlers (host/interrupt.h), so that a signal that ends zonpel puts them back
// too; a resize (SIGWINCH) reaches the key wait through a pipe of the process's own.
#include "host_posix/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "host_posix/interrupt.h"

namespace zonpel {

namespace {

int g_resizeWrite = -1;  // the pipe the SIGWINCH handler writes to

void OnResize(int) {
  int savedErrno = errno;
  if (g_resizeWrite >= 0) {
    char one = 1;
    // A full pipe already holds a resize not yet seen.
    [[maybe_unused]] ssize_t n = write(g_resizeWrite, &one, 1);
  }
  errno = savedErrno;
}

class PosixTerminal : public Terminal {
 public:
  PosixTerminal(int inFd, int outFd, bool utf8, bool ambiguousWide)
      : in_(inFd), out_(outFd), utf8_(utf8), wide_(ambiguousWide) {}
  ~PosixTerminal() override { Leave(); }

  bool IsTerminal() override { return isatty(in_) == 1 && isatty(out_) == 1; }
  bool TakesUtf8() override { return utf8_; }
  bool AmbiguousWide() override { return wide_; }

  bool Enter() override {
    if (entered_) return true;
    termios saved;
    if (tcgetattr(in_, &saved) != 0) return false;
    termios raw = saved;
    // Keys one by one, unechoed, untranslated; Ctrl-C and Ctrl-Z come as keys too, so that
    // the view ends through its own way out.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (pipe(resize_) != 0) return false;
    for (int fd : resize_) fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(resize_[1], F_SETFL, O_NONBLOCK);
    fcntl(resize_[0], F_SETFL, O_NONBLOCK);
    g_resizeWrite = resize_[1];
    struct sigaction action = {};
    action.sa_handler = OnResize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, &oldResize_);
    RememberTerminal(in_, saved, raw);
    RememberScreen(out_, kLeaveScreen, sizeof kLeaveScreen - 1);
    entered_ = true;
    if (tcsetattr(in_, TCSADRAIN, &raw) != 0) {
      Leave();
      return false;
    }
    return Write(kEnterScreen, sizeof kEnterScreen - 1);
  }

  void Leave() override {
    if (!entered_) return;
    entered_ = false;
    RestoreTerminal();  // the screen's leave sequence, then the settings
    sigaction(SIGWINCH, &oldResize_, nullptr);
    g_resizeWrite = -1;
    close(resize_[0]);
    close(resize_[1]);
  }

  void Size(int& columns, int& rows) override {
    winsize size = {};
    if (ioctl(out_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      columns = size.ws_col;
      rows = size.ws_row;
    } else {
      columns = 80;
      rows = 24;
    }
  }

  bool Write(const char* data, size_t size) override {
    while (size > 0) {
      ssize_t n = write(out_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  TerminalEvent Wait(uint8_t* buffer, size_t size, size_t& got, int ms) override {
    got = 0;
    for (;;) {
      pollfd p[2] = {{in_, POLLIN, 0}, {resize_[0], POLLIN, 0}};
      int ready = poll(p, entered_ ? 2 : 1, ms);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return TerminalEvent::Closed;
      if (ready == 0) return TerminalEvent::Timeout;
      if (entered_ && (p[1].revents & POLLIN) != 0) {
        char drain[64];
        while (read(resize_[0], drain, sizeof drain) > 0) {
        }
        return TerminalEvent::Resize;
      }
      ssize_t n = read(in_, buffer, size);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return TerminalEvent::Closed;
      got = static_cast<size_t>(n);
      return TerminalEvent::Keys;
    }
  }

 private:
  int in_, out_;
  bool utf8_, wide_;
  bool entered_ = false;
  int resize_[2] = {-1, -1};
  struct sigaction oldResize_ = {};
};

}  // namespace

std::unique_ptr<Terminal> MakeHostTerminal(int inFd, int outFd, bool utf8, bool ambiguousWide) {
  return std::make_unique<PosixTerminal>(inFd, outFd, utf8, ambiguousWide);
}

}  // namespace zonpel
