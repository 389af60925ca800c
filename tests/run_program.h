// Runs the built zonpel program as a user would, for end-to-end tests: given arguments,
// exactly the given environment (nothing inherited but LC_ALL=C), a working directory,
// bytes on standard input; standard output, standard error and the exit status caught.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host_drive_fixture.h"

namespace zonpel::testing {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Standard input is a file holding input (empty: at its end from the start); standard output
// and standard error go to files of their own, so nothing can stall on a full pipe.
inline ProgramRun RunProgram(std::vector<std::string> args, std::vector<std::string> env,
                             const std::string& cwd, const std::string& input = "") {
  ScratchDirectory capture;
  const std::string inPath = capture.File("stdin"), outPath = capture.File("stdout"),
                    errPath = capture.File("stderr");
  WriteWholeFile(inPath, std::vector<uint8_t>(input.begin(), input.end()));
  args.insert(args.begin(), ZONPEL_BINARY);
  env.push_back("LC_ALL=C");
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    int in = open(inPath.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(cwd.c_str()) != 0) {
      _exit(127);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  ProgramRun run;
  int wstatus = 0;
  if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) {
    run.status = WEXITSTATUS(wstatus);
  }
  std::vector<uint8_t> out = ReadWholeFile(outPath), err = ReadWholeFile(errPath);
  run.out.assign(out.begin(), out.end());
  run.err.assign(err.begin(), err.end());
  return run;
}

}  // namespace zonpel::testing
