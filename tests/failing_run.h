// Runs the built zonpel program with its standard streams on real things that fail or are
// missing: /dev/full, a pipe whose reader is gone, a closed descriptor; with signals ignored
// as nohup or a script would leave them. The run is killed when it outlives its time.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace zonpel::testing {

enum class Stream {
  Captured,    // a file of its own, read back afterwards
  Path,        // the path given (standard output only), e.g. /dev/full
  ClosedPipe,  // a pipe whose read end is closed before the program starts
  Closed,      // no descriptor at all
};

struct RunSetup {
  std::vector<std::string> args;
  std::vector<std::string> env;  // exactly these, and LC_ALL=C
  std::string cwd = "/";
  std::string input;  // standard input, unless stdinClosed
  bool stdinClosed = false;
  Stream out = Stream::Captured;
  std::string outPath;
  Stream err = Stream::Captured;
  std::vector<int> ignoredSignals;
  int timeoutMs = 20000;
};

struct RunOutcome {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  int signal = 0;   // the signal that ended it, 0 when none did
  bool timedOut = false;
  std::string out;
  std::string err;
};

inline RunOutcome RunWith(const RunSetup& s) {
  ScratchDirectory capture;
  const std::string inPath = capture.File("stdin"), outPath = capture.File("stdout"),
                    errPath = capture.File("stderr");
  WriteWholeFile(inPath, std::vector<uint8_t>(s.input.begin(), s.input.end()));
  std::vector<std::string> args = s.args, env = s.env;
  ForZonpel(args, env);
  CStrings argv(args), envp(env);
  int closedPipe[2] = {-1, -1};
  if (s.out == Stream::ClosedPipe && pipe(closedPipe) == 0) close(closedPipe[0]);

  ChildProcess child(fork());
  if (child.Pid() == 0) {
    setpgid(0, 0);  // a group of its own, so that a kill takes anything it started
    // Every descriptor is set up before the missing ones are closed, so none takes the
    // number of another.
    int in = open(inPath.c_str(), O_RDONLY);
    int out = s.out == Stream::Captured ? open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
              : s.out == Stream::Path   ? open(s.outPath.c_str(), O_WRONLY)
              : s.out == Stream::ClosedPipe ? closedPipe[1]
                                            : -1;
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || err < 0 || (out < 0 && s.out != Stream::Closed)) _exit(127);
    if (dup2(in, 100) < 0 || dup2(err, 102) < 0 || (out >= 0 && dup2(out, 101) < 0)) _exit(127);
    for (int fd = 0; fd < 100; ++fd) close(fd);
    if (!s.stdinClosed && dup2(100, 0) < 0) _exit(127);
    if (s.out != Stream::Closed && dup2(101, 1) < 0) _exit(127);
    if (s.err != Stream::Closed && dup2(102, 2) < 0) _exit(127);
    close(100), close(101), close(102);
    for (int sig : s.ignoredSignals) signal(sig, SIG_IGN);
    if (chdir(s.cwd.c_str()) != 0) _exit(127);
    execve(argv.ptrs[0], argv.ptrs.data(), envp.ptrs.data());
    _exit(127);
  }
  if (closedPipe[1] >= 0) close(closedPipe[1]);
  RunOutcome o;
  int wstatus = 0;
  EXPECT_GT(child.Pid(), 0);
  if (child.Wait(s.timeoutMs, &wstatus)) {
    if (WIFEXITED(wstatus)) o.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) o.signal = WTERMSIG(wstatus);
  } else if (child.Running()) {
    child.Kill();
    o.timedOut = true;
    ADD_FAILURE() << "zonpel did not end within " << s.timeoutMs << " ms and was killed";
  }
  std::vector<uint8_t> out = ReadWholeFile(outPath), err = ReadWholeFile(errPath);
  o.out.assign(out.begin(), out.end());
  o.err.assign(err.begin(), err.end());
  return o;
}

}  // namespace zonpel::testing
