// The host console over real descriptors: output files, standard output, the key wait and
// the terminal settings on every way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host/console.h"
#include "host/interrupt.h"
#include "host/keyboard.h"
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
    close(master);
    close(slave);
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
  for (int i = 0; i < 100 && echo.size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    echo += ReadAvailable(pty.master);
  }
  ASSERT_EQ(echo, "xy");
  termios during = {};
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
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
  enum class Way { Interrupt, Terminate, Exit, Finish };
  struct Case {
    Way way;
    bool signaled;
    int code;  // exit status, or the signal that ended the process
  };
  const Case cases[] = {
      {Way::Interrupt, false, 1},
      {Way::Terminate, true, SIGTERM},
      {Way::Exit, false, 3},
      {Way::Finish, false, 0},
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
        case Way::Interrupt:
          raise(SIGINT);
          break;
        case Way::Terminate:
          raise(SIGTERM);
          break;
        case Way::Exit:
          std::exit(3);
        case Way::Finish:
          console->Finish();
          _exit(0);
      }
      _exit(99);
    }
    int status = 0;
    ASSERT_TRUE(child.Wait(5000, &status)) << static_cast<int>(c.way);
    if (c.signaled) {
      ASSERT_TRUE(WIFSIGNALED(status)) << static_cast<int>(c.way);
      EXPECT_EQ(WTERMSIG(status), c.code);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << static_cast<int>(c.way);
      EXPECT_EQ(WEXITSTATUS(status), c.code);
    }
    termios after;
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_TRUE(SameSettings(before, after)) << static_cast<int>(c.way);
  }
}

// Ctrl-Z at the key wait: while the process is stopped the terminal has the settings it was
// found with; once continued, the wait goes on in its key mode and takes one key.
TEST(ConsoleHost, SuspendedKeyWaitHandsTheTerminalBackAndResumes) {
  Pty pty;
  termios before;
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  int toTest[2], fromTest[2];
  ASSERT_EQ(pipe(toTest), 0);
  ASSERT_EQ(pipe(fromTest), 0);
  // A session of its own with the terminal as its controlling terminal, in which the key wait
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
      _exit(0);
    }
    setpgid(job, job);
    for (;;) {
      int status = 0;
      if (waitpid(job, &status, WUNTRACED) != job) _exit(90);
      if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
      if (!WIFSTOPPED(status)) _exit(91);
      char go;
      (void)!write(toTest[1], "s", 1);
      if (read(fromTest[0], &go, 1) != 1) _exit(92);
      kill(job, SIGCONT);
    }
  }
  auto keyMode = [&] {
    for (int i = 0; i < 300; ++i) {
      termios now;
      tcgetattr(pty.master, &now);
      if ((now.c_lflag & ICANON) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  ASSERT_TRUE(keyMode());
  ASSERT_EQ(write(pty.master, "\x1A", 1), 1);  // Ctrl-Z
  pollfd p = {toTest[0], POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1);
  char stopped;
  ASSERT_EQ(read(toTest[0], &stopped, 1), 1);
  termios whileStopped;
  ASSERT_EQ(tcgetattr(pty.master, &whileStopped), 0);
  EXPECT_TRUE(SameSettings(before, whileStopped));
  ASSERT_EQ(write(fromTest[1], "c", 1), 1);
  ASSERT_TRUE(keyMode());
  ASSERT_EQ(write(pty.master, "k", 1), 1);
  int status = 0;
  ASSERT_TRUE(leader.Wait(5000, &status));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  termios after;
  ASSERT_EQ(tcgetattr(pty.master, &after), 0);
  EXPECT_TRUE(SameSettings(before, after));
  for (int fd : {toTest[0], toTest[1], fromTest[0], fromTest[1]}) close(fd);
}

}  // namespace
}  // namespace zonpel
