// The host console over real descriptors: output files, standard output, the key wait and
// the terminal settings on every way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host_linux/console.h"
#include "host_posix/interrupt.h"
#include "host_posix/keyboard.h"
#include "host_drive_fixture.h"

namespace zonpel {
namespace {

using testing::ChildProcess;
using testing::ReadFileText;
using testing::SameSettings;

std::string ReadAvailable(int fd) {
  std::string got;
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  fcntl(fd, F_SETFL, flags);
  return got;
}

struct Pipe {
  Pipe() { EXPECT_EQ(pipe(fd), 0); }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  void CloseWrite() {
    close(fd[1]);
    fd[1] = -1;
  }
  int fd[2] = {-1, -1};
};

TEST(ConsoleHost, OutputFileIsCreatedOrEmptiedAndGetsExactBytes) {
  testing::ScratchDirectory dir;
  std::string path = dir.File("OUT.TXT");
  { std::ofstream(path) << "old contents that must go"; }
  Pipe out;
  auto console = MakeHostConsole(out.fd[1], -1, ConsoleEncoding::Utf8);
  TextStream* file = console->OpenOutputFile(path.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadFileText(path), "");
  file->Write("\x82\xA0\x85\x40\x82\n");
  file->Print("%04X\n", 0x1Fu);
  EXPECT_EQ(ReadFileText(path), "");  // block-buffered until closed
  console->CloseOutputFile(file);
  EXPECT_EQ(ReadFileText(path), "\x82\xA0\x85\x40\x82\r\n001F\r\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(ConsoleHost, OutputFileThatCannotBeCreatedGivesNoStream) {
  testing::ScratchDirectory dir;
  auto console = MakeHostConsole(-1, -1, ConsoleEncoding::ShiftJis);
  EXPECT_EQ(console->OpenOutputFile((dir.File("no/such/dir")).c_str()), nullptr);
  EXPECT_EQ(console->OpenOutputFile(""), nullptr);
  EXPECT_EQ(console->OpenOutputFile((dir.File("")).c_str()), nullptr);  // a directory
}

TEST(ConsoleHost, FinishFlushesStandardOutputAndOpenFiles) {
  testing::ScratchDirectory dir;
  std::string path = dir.File("a_DRIVE.DMP");
  Pipe out;
  auto console = MakeHostConsole(out.fd[1], -1, ConsoleEncoding::ShiftJis);
  TextStream* file = console->OpenOutputFile(path.c_str());
  ASSERT_NE(file, nullptr);
  file->Write("file\n");
  console->Console().Write("\x82\xA0 screen\n");
  EXPECT_EQ(ReadAvailable(out.fd[0]), "");
  console->Finish();
  EXPECT_EQ(ReadAvailable(out.fd[0]), "\x82\xA0 screen\r\n");
  EXPECT_EQ(ReadFileText(path), "file\r\n");
}

TEST(ConsoleHost, StandardOutputConvertsOnlyWhenUtf8IsChosen) {
  for (auto [encoding, expected] :
       {std::pair{ConsoleEncoding::ShiftJis, std::string("\x82\xA0\xA1\r\n")},
        std::pair{ConsoleEncoding::Utf8, std::string("あ｡\r\n")}}) {
    Pipe out;
    auto console = MakeHostConsole(out.fd[1], -1, encoding);
    console->Console().Write("\x82\xA0\xA1\n");
    console->Finish();
    EXPECT_EQ(ReadAvailable(out.fd[0]), expected);
  }
}

// A write larger than the pipe holds would wait halfway for the reader: into a pipe, UTF-8
// text goes on in pieces of the pipe's size, and the rest at the end. The pipe here takes no
// more than it holds (O_NONBLOCK), so a larger write fails.
TEST(ConsoleHost, Utf8IntoAPipeWritesNoMoreThanThePipeHolds) {
  Pipe out;
  ASSERT_EQ(fcntl(out.fd[1], F_SETPIPE_SZ, 65536), 65536);
  ASSERT_EQ(fcntl(out.fd[1], F_SETFL, O_NONBLOCK), 0);
  auto console = MakeHostConsole(out.fd[1], -1, ConsoleEncoding::Utf8);
  // One stream block that grows past the pipe's size: 1000 × "｡", three bytes each.
  std::string block = std::string(1000, '\xA1') + std::string(TextStream::kBufferSize - 1000, 'a');
  console->Console().Write(block.data(), block.size());
  console->Console().Write("b");
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "｡";
  expected += std::string(TextStream::kBufferSize - 1000, 'a') + "b";
  std::string first = ReadAvailable(out.fd[0]);
  EXPECT_EQ(first.size(), 65536u);
  EXPECT_FALSE(console->Console().Failed());
  EXPECT_TRUE(console->Finish());
  EXPECT_TRUE(first + ReadAvailable(out.fd[0]) == expected);
}

TEST(ConsoleHost, KeyWaitOnAPipeFlushesFirstAndTakesOneByte) {
  Pipe out, in;
  ASSERT_EQ(write(in.fd[1], "ab", 2), 2);
  auto console = MakeHostConsole(out.fd[1], in.fd[0], ConsoleEncoding::ShiftJis);
  console->Console().Write("\n  --- More ---");
  console->WaitKey();
  EXPECT_EQ(ReadAvailable(out.fd[0]), "\r\n  --- More ---");
  EXPECT_EQ(ReadAvailable(in.fd[0]), "b");
}

TEST(ConsoleHost, KeyWaitAtTheEndOfInputReturnsAtOnce) {
  Pipe in;
  in.CloseWrite();
  auto start = std::chrono::steady_clock::now();
  WaitForKey(in.fd[0]);
  WaitForKey(in.fd[0]);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// A pseudo-terminal pair with the usual cooked settings, minus output post-processing so
// that the bytes read from the master side are the bytes written.
struct Pty {
  Pty() {
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios t;
    tcgetattr(slave, &t);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave, TCSANOW, &t);
  }
  ~Pty() {
    CloseMaster();
    close(slave);
  }
  termios Settings() const {
    termios now = {};
    tcgetattr(slave, &now);
    return now;
  }
  void CloseMaster() {
    if (master >= 0) close(master);
    master = -1;
  }
  int master = -1;
  int slave = -1;
};

TEST(ConsoleHost, KeyWaitOnATerminalDropsTypeAheadTakesOneKeyUnechoedAndRestores) {
  Pty pty;
  termios before;
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  // Typed ahead: once the cooked terminal has echoed it, it stands in the input queue.
  ASSERT_EQ(write(pty.master, "xy", 2), 2);
  std::string echo;
  for (int i = 0; i < 2000 && echo.size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    echo += ReadAvailable(pty.master);
  }
  ASSERT_EQ(echo, "xy");
  termios during = {};
  // The key comes once the wait has put the terminal into its key mode (a fixed pause would
  // be too short on a loaded machine); the settings are read then.
  std::thread typist([&] {
    for (int i = 0; i < 2000 && (pty.Settings().c_lflag & ICANON) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    tcgetattr(pty.master, &during);
    (void)!write(pty.master, "kz", 2);
  });
  WaitForKey(pty.slave);
  typist.join();
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(during.c_lflag & ISIG, 0u);
  termios after;
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_TRUE(SameSettings(before, after));
  EXPECT_EQ(ReadAvailable(pty.master), "");  // the key was not echoed
  // "k" was the key; "z" is still there for whoever reads next (raw, to see it unbuffered).
  termios raw = after;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(pty.slave, TCSANOW, &raw);
  EXPECT_EQ(ReadAvailable(pty.slave), "z");
}

// Each way out of a process that changed the terminal's settings puts them back.
TEST(ConsoleHost, TerminalSettingsComeBackOnEveryWayOut) {
  enum class Way { Signal, Exit, Finish };
  struct Case {
    Way way;
    int sig;  // the signal raised
    bool signaled;
    int code;  // exit status, or the signal that ended the process
  };
  const Case cases[] = {
      {Way::Signal, SIGINT, false, 1},
      {Way::Signal, SIGTERM, true, SIGTERM},
      {Way::Signal, SIGHUP, true, SIGHUP},
      {Way::Signal, SIGQUIT, true, SIGQUIT},
      {Way::Signal, SIGALRM, true, SIGALRM},
      {Way::Exit, 0, false, 3},
      {Way::Finish, 0, false, 0},
  };
  for (const auto& c : cases) {
    Pty pty;
    termios before;
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    ChildProcess child(fork());
    ASSERT_GE(child.Pid(), 0);
    if (child.Pid() == 0) {
      InstallInterruptHandlers();
      auto console = MakeHostConsole(-1, pty.slave, ConsoleEncoding::ShiftJis);
      termios changed = before;
      changed.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
      RememberTerminal(pty.slave, before, changed);
      tcsetattr(pty.slave, TCSANOW, &changed);
      switch (c.way) {
        case Way::Signal: {
          const rlimit noCore = {0, 0};  // SIGQUIT leaves no core file behind
          setrlimit(RLIMIT_CORE, &noCore);
          raise(c.sig);
          break;
        }
        case Way::Exit:
          std::exit(3);
        case Way::Finish:
          console->Finish();
          _exit(0);
      }
      _exit(99);
    }
    int status = 0;
    const std::string what = std::to_string(static_cast<int>(c.way)) + " " + std::to_string(c.sig);
    ASSERT_TRUE(child.Wait(20000, &status)) << what;
    if (c.signaled) {
      ASSERT_TRUE(WIFSIGNALED(status)) << what;
      EXPECT_EQ(WTERMSIG(status), c.code) << what;
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << what;
      EXPECT_EQ(WEXITSTATUS(status), c.code) << what;
    }
    termios after;
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_TRUE(SameSettings(before, after)) << what;
  }
}

// Pipes that a test closes whatever way it leaves.
struct Pipes {
  explicit Pipes(int n) : fds(static_cast<size_t>(n)) {
    for (auto& p : fds) EXPECT_EQ(pipe(p.data()), 0);
  }
  ~Pipes() {
    for (auto& p : fds)
      for (int fd : p) close(fd);
  }
  int Read(int n) { return fds[static_cast<size_t>(n)][0]; }
  int Write(int n) { return fds[static_cast<size_t>(n)][1]; }
  std::vector<std::array<int, 2>> fds;
};

// Whether fd has a byte within ms, which is then taken.
bool Takes(int fd, int ms = 20000) {
  pollfd p = {fd, POLLIN, 0};
  char c;
  return poll(&p, 1, ms) == 1 && read(fd, &c, 1) == 1;
}

// Ctrl-Z and fg (SIGCONT): while the process is stopped the terminal has the settings it was
// found with. Stopped during the key wait, the wait goes on in its key mode once continued
// and takes one key; stopped later, after an earlier key wait, it is continued with the
// settings as found: the terminal is in the key mode only while a key is awaited.
TEST(ConsoleHost, CtrlZAndFgHandTheTerminalBackAndTakeItOnlyForAKeyWait) {
  for (bool duringTheWait : {true, false}) {
    SCOPED_TRACE(duringTheWait ? "during the key wait" : "after an earlier key wait");
    Pty pty;
    termios before;
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    enum { kStopped, kContinue, kWaited, kGoOn };  // the pipes between test, shell and job
    Pipes pipes(4);
    // A session of its own with the terminal as its controlling terminal, in which the job
    // runs in a foreground group that a job-control shell (the session leader) would watch.
    ChildProcess leader(fork());
    ASSERT_GE(leader.Pid(), 0);
    if (leader.Pid() == 0) {
      setsid();
      ioctl(pty.slave, TIOCSCTTY, 0);
      pid_t job = fork();
      if (job == 0) {
        setpgid(0, 0);
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(pty.slave, getpgrp());
        signal(SIGTTOU, SIG_DFL);
        InstallInterruptHandlers();
        WaitForKey(pty.slave);
        if (!duringTheWait) {
          char go;
          (void)!write(pipes.Write(kWaited), "w", 1);
          if (read(pipes.Read(kGoOn), &go, 1) != 1) _exit(93);
        }
        _exit(0);
      }
      setpgid(job, job);
      for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) != job) _exit(90);
        if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
        if (!WIFSTOPPED(status)) _exit(91);
        char go;
        (void)!write(pipes.Write(kStopped), "s", 1);
        if (read(pipes.Read(kContinue), &go, 1) != 1) _exit(92);
        kill(job, SIGCONT);
      }
    }
    auto settings = [&] {
      termios now = {};
      tcgetattr(pty.master, &now);
      return now;
    };
    auto keyMode = [&] {
      for (int i = 0; i < 2000; ++i) {
        if ((settings().c_lflag & ICANON) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return false;
    };
    ASSERT_TRUE(keyMode());
    if (!duringTheWait) {
      ASSERT_EQ(write(pty.master, "k", 1), 1);
      ASSERT_TRUE(Takes(pipes.Read(kWaited)));
      EXPECT_TRUE(SameSettings(before, settings()));
    }
    ASSERT_EQ(write(pty.master, "\x1A", 1), 1);  // Ctrl-Z
    ASSERT_TRUE(Takes(pipes.Read(kStopped)));
    EXPECT_TRUE(SameSettings(before, settings()));
    ASSERT_EQ(write(pipes.Write(kContinue), "c", 1), 1);  // fg
    if (duringTheWait) {
      ASSERT_TRUE(keyMode());
      ASSERT_EQ(write(pty.master, "k", 1), 1);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_TRUE(SameSettings(before, settings()));
      ASSERT_EQ(write(pipes.Write(kGoOn), "g", 1), 1);
    }
    int status = 0;
    ASSERT_TRUE(leader.Wait(20000, &status));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(SameSettings(before, settings()));
  }
}

// A key wait whose read fails other than by EINTR (standard input a directory, or a terminal
// that has hung up) returns, with the terminal's settings back; it never spins or hangs.
TEST(ConsoleHost, KeyWaitWhoseReadFailsReturns) {
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "a terminal that hangs up" : "a directory");
    Pty pty;
    int fd = terminal ? pty.slave : open("/", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ChildProcess child(fork());
    ASSERT_GE(child.Pid(), 0);
    if (child.Pid() == 0) {
      close(pty.master);
      WaitForKey(fd);
      _exit(0);
    }
    if (terminal) {
      // Once the key mode is set, the terminal goes away: the read fails with EIO.
      for (int i = 0; i < 2000 && (pty.Settings().c_lflag & ICANON) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_EQ(pty.Settings().c_lflag & ICANON, 0u);
      pty.CloseMaster();
    }
    int status = 0;
    ASSERT_TRUE(child.Wait(20000, &status));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    if (!terminal) close(fd);
  }
}

}  // namespace
}  // namespace zonpel
