// Small helpers of the Windows host's tests: pipes, a scratch folder, whole files by UTF-8
// name (named apart from test_support.h's, which take their paths in the ANSI code page
// here), and paths of the source tree as Windows (and Wine) sees them.
#pragma once

#include <windows.h>

#include <stdlib.h>

#include <algorithm>
#include <optional>
#include <string>

#include "host_windows/wide_text.h"

namespace zonpel {

// A variable of the tests' own environment as UTF-8; nothing when it is unset. (zonpel reads
// its environment in main alone.)
inline std::optional<std::string> EnvironmentUtf8(const char* name) {
  const wchar_t* value = _wgetenv(WideFromUtf8(name).c_str());
  if (value == nullptr) return std::nullopt;
  return Utf8FromWide(value);
}

}  // namespace zonpel

namespace zonpel::testing {

// An anonymous pipe; both ends are closed at the end of the object's life.
struct Pipe {
  HANDLE read = INVALID_HANDLE_VALUE;
  HANDLE write = INVALID_HANDLE_VALUE;
  Pipe() { CreatePipe(&read, &write, nullptr, 1 << 16); }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() { Close(read); }
  void CloseWrite() { Close(write); }
  void Put(const std::string& bytes) {
    DWORD written = 0;
    WriteFile(write, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
  // Everything up to the end of the pipe (its write end must be closed).
  std::string ReadAll() {
    std::string bytes;
    char piece[4096];
    DWORD got = 0;
    while (ReadFile(read, piece, sizeof piece, &got, nullptr) && got > 0) bytes.append(piece, got);
    return bytes;
  }

 private:
  static void Close(HANDLE& h) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
  }
};

inline void WriteNamedFile(const std::string& utf8Path, const std::string& bytes) {
  HANDLE h = CreateFileW(WideFromUtf8(utf8Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
}

inline std::string ReadNamedFile(const std::string& utf8Path) {
  HANDLE h = CreateFileW(WideFromUtf8(utf8Path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "(missing)";
  std::string bytes;
  char piece[4096];
  DWORD got = 0;
  while (ReadFile(h, piece, sizeof piece, &got, nullptr) && got > 0) bytes.append(piece, got);
  CloseHandle(h);
  return bytes;
}

// A fresh folder in the temporary folder, removed with what it holds at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // Process numbers come back soon under Wine, and a folder that an earlier run left must
    // not be taken: the name is tried until the folder is a new one.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
      path_ = Utf8FromWide(base) + "zonpel-test-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(GetTickCount64()) + "-" + std::to_string(++counter);
      if (CreateDirectoryW(WideFromUtf8(path_).c_str(), nullptr)) break;
    }
  }
  ~ScratchFolder() { RemoveTree(WideFromUtf8(path_)); }
  const std::string& Path() const { return path_; }
  std::string Utf8Path(const std::string& name) const { return path_ + "\\" + name; }

 private:
  static void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring full = folder + L"\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(full);
        } else {
          DeleteFileW(full.c_str());
        }
      } while (FindNextFileW(find, &entry));
      FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
  }
  std::string path_;
};

// A path of the build machine as Windows sees it: under Wine, the Unix root is drive Z:.
inline std::string WindowsPath(const std::string& path) {
  std::string windows = !path.empty() && path[0] == '/' ? "Z:" + path : path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

// A file of the source tree by its path there (samples/floppy.img), as Windows sees it.
inline std::string WindowsSourcePath(const std::string& relative) {
  return WindowsPath(std::string(ZONPEL_SOURCE_DIR) + "/" + relative);
}

// A fixture image of tests/fixtures, as Windows sees it.
inline std::string WindowsFixturePath(const std::string& name) {
  return WindowsSourcePath("tests/fixtures/" + name);
}

}  // namespace zonpel::testing
