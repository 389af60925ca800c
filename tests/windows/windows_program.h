// Runs the built zonpel.exe as a Windows user would, for end-to-end tests: given arguments,
// exactly the given environment (and SystemRoot), a working folder, bytes on standard
// input from a file; standard output and standard error caught in files, the exit status
// returned. A run that does not end within its bound is ended and shows status -1; one that
// cannot be started fails the test, saying why. The program has no console (a console of its
// own would outlive it a little and keep its files open); with noStdHandles it starts
// without standard handles too; outHandle, an inheritable handle, takes standard output's
// place when given.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "windows_test_support.h"

namespace zonpel::testing {

struct WindowsRun {
  long status = -1;
  std::string out;
  std::string err;
};

// The program under test: zonpel.exe beside the tests.
inline std::string ZonpelExe() { return WindowsPath(ZONPEL_BINARY); }

// As RunWindowsProgram, for a whole command line of any program. cmd /c needs a console
// (hidden: CREATE_NO_WINDOW) to start zonpel.exe on the handles it was given, which it
// does not do from a detached process.
inline WindowsRun RunWindowsCommandLine(std::wstring command, std::vector<std::string> env,
                                        const std::string& cwd, const std::string& input = "",
                                        bool noStdHandles = false, DWORD boundMs = 60000,
                                        HANDLE outHandle = nullptr,
                                        DWORD console = DETACHED_PROCESS) {
  ScratchFolder capture;
  const std::string inPath = capture.Utf8Path("stdin"), outPath = capture.Utf8Path("stdout"),
                    errPath = capture.Utf8Path("stderr");
  WriteNamedFile(inPath, input);
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE in = CreateFileW(WideFromUtf8(inPath).c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                          OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileW(WideFromUtf8(outPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, 0, nullptr);
  HANDLE err = CreateFileW(WideFromUtf8(errPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, 0, nullptr);

  std::optional<std::string> systemRoot = EnvironmentUtf8("SystemRoot");
  if (systemRoot) env.push_back("SystemRoot=" + *systemRoot);
  std::wstring block;
  for (const std::string& e : env) block += WideFromUtf8(e) + L'\0';
  block += L'\0';

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = noStdHandles ? nullptr : in;
  startup.hStdOutput = noStdHandles ? nullptr : outHandle != nullptr ? outHandle : out;
  startup.hStdError = noStdHandles ? nullptr : err;
  PROCESS_INFORMATION process = {};
  WindowsRun run;
  // Wine now and then fails to start a process on a loaded machine; the program never ran
  // then, so the start is tried again (a start that keeps failing fails the test).
  bool started = false;
  DWORD startError = 0;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                             CREATE_UNICODE_ENVIRONMENT | console, block.data(),
                             WideFromUtf8(cwd).c_str(), &startup, &process);
    if (!started) {
      startError = GetLastError();
      Sleep(200);
    }
  }
  if (!started) {
    ADD_FAILURE() << "cannot start " << Utf8FromWide(command) << ": error " << startError;
  } else {
    if (WaitForSingleObject(process.hProcess, boundMs) == WAIT_OBJECT_0) {
      DWORD code = 0;
      if (GetExitCodeProcess(process.hProcess, &code)) {
        run.status = static_cast<long>(code);
      } else {
        ADD_FAILURE() << "no exit status of " << Utf8FromWide(command) << ": error "
                      << GetLastError();
      }
    } else {
      TerminateProcess(process.hProcess, 255);
      WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  run.out = ReadNamedFile(outPath);
  run.err = ReadNamedFile(errPath);
  return run;
}

inline WindowsRun RunWindowsProgram(const std::vector<std::string>& args,
                                    std::vector<std::string> env, const std::string& cwd,
                                    const std::string& input = "", bool noStdHandles = false,
                                    DWORD boundMs = 60000, HANDLE outHandle = nullptr) {
  std::wstring command = L"\"" + WideFromUtf8(ZonpelExe()) + L"\"";
  for (const std::string& a : args) command += L" \"" + WideFromUtf8(a) + L"\"";
  return RunWindowsCommandLine(std::move(command), std::move(env), cwd, input, noStdHandles,
                               boundMs, outHandle);
}

// The names in a folder, sorted.
inline std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((WideFromUtf8(folder) + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(Utf8FromWide(name));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zonpel::testing
