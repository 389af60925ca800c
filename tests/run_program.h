// Runs the built zonpel program as a user would, for end-to-end tests: given arguments,
// exactly the given environment (nothing inherited but LC_ALL=C), a working directory,
// bytes on standard input; standard output, standard error and the exit status caught. A
// run that has not ended within its bound is killed, reaped and reported as a failure.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace zonpel::testing {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  bool timedOut = false;
  std::string out;
  std::string err;
};

// Runs args[0] (a path) with exactly env. Standard input is a file holding input (empty: at
// its end from the start); standard output and standard error go to files of their own, so
// nothing can stall on a full pipe. After boundMs the program and its process group are
// killed.
inline ProgramRun RunCommand(std::vector<std::string> args, std::vector<std::string> env,
                             const std::string& cwd, const std::string& input, int boundMs) {
  ScratchDirectory capture;
  const std::string inPath = capture.File("stdin"), outPath = capture.File("stdout"),
                    errPath = capture.File("stderr");
  WriteWholeFile(inPath, std::vector<uint8_t>(input.begin(), input.end()));
  CStrings argv(args), envp(env);

  ChildProcess child(fork());
  if (child.Pid() == 0) {
    setpgid(0, 0);  // a group of its own, so that the kill takes anything it started
    int in = open(inPath.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(cwd.c_str()) != 0) {
      _exit(127);
    }
    execve(argv.ptrs[0], argv.ptrs.data(), envp.ptrs.data());
    _exit(127);
  }
  ProgramRun run;
  int wstatus = 0;
  EXPECT_GT(child.Pid(), 0) << "fork: " << std::strerror(errno);
  if (child.Wait(boundMs, &wstatus)) {
    if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  } else if (child.Running()) {
    child.Kill();
    run.timedOut = true;
    ADD_FAILURE() << args[0] << " did not end within " << boundMs << " ms and was killed";
  }
  std::vector<uint8_t> out = ReadWholeFile(outPath), err = ReadWholeFile(errPath);
  run.out.assign(out.begin(), out.end());
  run.err.assign(err.begin(), err.end());
  return run;
}

// The zonpel program, with LC_ALL=C added to env.
inline ProgramRun RunProgram(std::vector<std::string> args, std::vector<std::string> env,
                             const std::string& cwd, const std::string& input = "",
                             int boundMs = 20000) {
  ForZonpel(args, env);
  return RunCommand(std::move(args), std::move(env), cwd, input, boundMs);
}

}  // namespace zonpel::testing
