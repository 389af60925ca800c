// zonpel under a pseudo-terminal whose screen a real terminal emulator (libvterm) keeps:
// what the program writes is drawn as a terminal draws it, and the test reads the cells,
// the alternate screen and the cursor as a user would see them, and types keys.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "test_support.h"

namespace zonpel::testing {

// How long a run may take to show what a test waits for.
constexpr int kPatienceMs = 20000;

class VtermRun {
 public:
  // Starts zonpel with args (after the program) and exactly env (and LC_ALL=C unless env
  // sets it) at a terminal of columns by rows in the usual cooked mode. ownInput: standard
  // input is a terminal of its own (not the controlling one), which CloseInput hangs up.
  VtermRun(std::vector<std::string> args, std::vector<std::string> env, int columns = 80,
           int rows = 25, bool ownInput = false)
      : columns_(columns), rows_(rows) {
    int inSlave = -1;
    if (ownInput) {
      EXPECT_EQ(openpty(&inMaster_, &inSlave, nullptr, nullptr, nullptr), 0);
    }
    ForZonpel(args, env);
    CStrings argv(args), envp(env);
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    callbacks_.settermprop = &VtermRun::OnProperty;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    winsize size = {static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    int start[2];
    EXPECT_EQ(pipe(start), 0);
    pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
    if (pid == 0) {
      char go;
      close(start[1]);
      // The signals as at a user's shell, whatever the test runs under (a background job
      // ignores SIGINT).
      for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGWINCH}) signal(sig, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      // The master stays the test's alone, so that closing it hangs the terminal up.
      if (inSlave >= 0 && (dup2(inSlave, 0) < 0 || close(inSlave) != 0 || close(inMaster_) != 0)) {
        _exit(127);
      }
      if (read(start[0], &go, 1) != 1) _exit(127);
      close(start[0]);
      execve(argv.ptrs[0], argv.ptrs.data(), envp.ptrs.data());
      _exit(127);
    }
    EXPECT_GT(pid, 0);
    child_.Adopt(pid);
    close(start[0]);
    if (inSlave >= 0) close(inSlave);
    tcgetattr(master_, &before_);
    EXPECT_EQ(write(start[1], "g", 1), 1);
    close(start[1]);
  }

  ~VtermRun() {
    child_.Kill();
    if (master_ >= 0) close(master_);
    if (inMaster_ >= 0) close(inMaster_);
    vterm_free(vt_);
  }

  // Reads and draws what comes until done() holds on a whole screen, or ms pass; returns
  // whether it held. On the alternate screen done() is asked only where a frame has ended
  // (the view ends each frame with the cursor's look), so that no row is read half drawn.
  // The bound is generous: a loaded machine may take seconds to draw a frame, and only a
  // failing test waits it out.
  bool WaitFor(const std::function<bool()>& done, int ms = kPatienceMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (ScreenWhole() && done()) return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      end - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) {
        // A last look at what has come while the test itself was not running.
        Drain();
        return ScreenWhole() && done();
      }
      Pump(static_cast<int>(std::min<long>(left, 50)));
    }
  }

  // Whether what has come so far ends where a frame of the alternate screen ends (or the
  // main screen is shown, where the program writes plain lines).
  bool ScreenWhole() const {
    if (!altScreen_) return true;
    const std::string_view raw(raw_);
    return raw.ends_with("\x1B[?25l") || raw.ends_with("\x1B[?25h");
  }

  // Draws whatever arrives within ms.
  void Settle(int ms = 150) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) Pump(10);
  }

  void Type(const std::string& keys) {
    int to = inMaster_ >= 0 ? inMaster_ : master_;
    ASSERT_EQ(write(to, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Hangs up the terminal of standard input (ownInput): its reads fail from then on.
  void CloseInput() {
    if (inMaster_ >= 0) close(inMaster_);
    inMaster_ = -1;
  }

  // The terminal takes another size, as a window does when it is dragged.
  void Resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    vterm_set_size(vt_, rows, columns);
    winsize size = {static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Every row one after another, each as wide as the terminal: a line that wrapped at the
  // terminal's edge reads on unbroken, blanks and all.
  std::string Text() const {
    std::string all;
    for (int r = 0; r < rows_; ++r) all += Cells(r);
    return all;
  }

  // The characters of row as UTF-8, blanks at its end dropped.
  std::string Row(int row) const {
    std::string text = Cells(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  bool Reversed(int row, int column) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell.attrs.reverse != 0;
  }
  // Every row, for a failure's message.
  std::string Picture() const {
    std::string all;
    for (int r = 0; r < rows_; ++r) all += "|" + Row(r) + "\n";
    return all;
  }
  int Rows() const { return rows_; }

  bool AltScreen() const { return altScreen_; }
  bool CursorVisible() const { return cursorVisible_; }
  bool TitleSet() const { return titleSet_; }
  const termios& SettingsAtStart() const { return before_; }
  termios Settings() const {
    termios now = {};
    tcgetattr(master_, &now);
    return now;
  }
  pid_t Pid() const { return child_.Pid(); }
  // Whether the terminal is in the view's key mode (no line editing).
  bool KeyMode() const { return (Settings().c_lflag & ICANON) == 0; }

  // Reads to the end and returns the wait status (-1: it did not end within ms).
  int Wait(int ms = kPatienceMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (!child_.Wait(10, &status)) {
      Pump(10);
      if (std::chrono::steady_clock::now() > end) return -1;
    }
    // The terminal has hung up: what the program wrote is all there is to read, and a read
    // past it fails.
    while (std::chrono::steady_clock::now() < end) {
      pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 50) == 0) continue;
      if (!Pump(0)) break;
    }
    return status;
  }

  // The bytes the program wrote so far: their count, and the bytes themselves.
  size_t BytesSeen() const { return seen_; }
  const std::string& Raw() const { return raw_; }

 private:
  static void AppendCodePoint(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  static int OnProperty(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtermRun*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_TITLE || prop == VTERM_PROP_ICONNAME) self->titleSet_ = true;
    return 1;
  }

  // The characters of row as UTF-8, a blank for each empty cell.
  std::string Cells(int row) const {
    std::string text;
    for (int c = 0; c < columns_; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{row, c}, &cell);
      if (cell.chars[0] == 0) {
        text += ' ';
        continue;
      }
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
        AppendCodePoint(text, cell.chars[i]);
      }
      if (cell.width == 2) ++c;
    }
    return text;
  }

  // Reads whatever is there already, without waiting.
  void Drain() {
    for (size_t before = seen_ + 1; before != seen_;) {
      before = seen_;
      if (!Pump(0)) return;
    }
  }

  // Reads and draws what arrives within ms; false when the terminal has nothing more to
  // give (the program's side is closed and all of it read).
  bool Pump(int ms) {
    pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return true;
    char buf[65536];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    seen_ += static_cast<size_t>(n);
    raw_.append(buf, static_cast<size_t>(n));
    vterm_input_write(vt_, buf, static_cast<size_t>(n));
    // Answers to the terminal's queries would go back to the program; none are asked.
    char sink[256];
    while (vterm_output_read(vt_, sink, sizeof sink) > 0) {
    }
    return true;
  }

  int columns_, rows_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_ = {};
  int master_ = -1;
  int inMaster_ = -1;
  ChildProcess child_;
  termios before_ = {};
  bool altScreen_ = false, cursorVisible_ = true, titleSet_ = false;
  size_t seen_ = 0;
  std::string raw_;
};

}  // namespace zonpel::testing
