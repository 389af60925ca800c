// Host files of --copy on Windows, by CreateFileW and MoveFileExW.
#include "host_windows/copy_files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <utility>

#include "host_windows/long_path.h"
#include "host_windows/wide_text.h"

namespace zonpel {

namespace {

// Sorts a Windows error into the kinds told apart here and keeps the code itself in Error, which
// ErrorText later turns back into words.
HostResult ResultOf(DWORD error) {
  HostResult r;
  r.Error = static_cast<int>(error);
  r.What = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS   ? HostWrite::Exists
           : error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? HostWrite::Full
                                                                         : HostWrite::Failed;
  return r;
}

// The DOS time (local, no zone) as the FILETIME Windows keeps (UTC).
bool FileTimeOf(const LocalTime& t, FILETIME& out) {
  SYSTEMTIME local = {};
  local.wYear = static_cast<WORD>(t.Year);
  local.wMonth = static_cast<WORD>(t.Month);
  local.wDay = static_cast<WORD>(t.Day);
  local.wHour = static_cast<WORD>(t.Hour);
  local.wMinute = static_cast<WORD>(t.Minute);
  local.wSecond = static_cast<WORD>(t.Second);
  SYSTEMTIME utc;
  // The null zone means the system's current one. Fields that form no real date, such as month 0,
  // make the conversion fail, and both callers then leave the time unset instead of reporting an
  // error.
  return TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) && SystemTimeToFileTime(&utc, &out);
}

// A file written under a temporary name, which gets its real name only in Commit. A non-empty
// temporary_ means that the move has not happened, and the destructor then removes what is left.
class WindowsNewFile : public NewHostFile {
 public:
  WindowsNewFile(HANDLE handle, std::wstring path, std::wstring temporary)
      : handle_(handle), path_(std::move(path)), temporary_(std::move(temporary)) {}
  ~WindowsNewFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);  // delete on close: gone
    // Matters once Commit has cancelled the delete on close but the move failed; before that, the
    // close above has already removed the file.
    if (!temporary_.empty()) DeleteFileW(temporary_.c_str());
  }

  HostResult Write(const uint8_t* bytes, size_t size) override {
    while (size > 0) {
      DWORD n = 0;
      // WriteFile takes a 32-bit length, so a piece is at most 1 GiB: 3 GiB go out in three calls
      // if each is written whole.
      const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
      if (!WriteFile(handle_, bytes, want, &n, nullptr)) return ResultOf(GetLastError());
      bytes += n;
      size -= n;
    }
    return {};
  }

  HostResult Commit(const LocalTime* time, bool readOnly) override {
    FILETIME written;
    // Sets the access and write times and leaves the creation time alone. It needs the open
    // handle, so it comes before the close.
    if (time != nullptr && FileTimeOf(*time, written) &&
        !SetFileTime(handle_, nullptr, &written, &written)) {
      return ResultOf(GetLastError());
    }
    // The file is deleted on close no more, then closed, then moved to its name.
    FILE_DISPOSITION_INFO keep = {FALSE};
    if (!SetFileInformationByHandle(handle_, FileDispositionInfo, &keep, sizeof keep)) {
      return ResultOf(GetLastError());
    }
    CloseHandle(handle_);
    // Keeps the destructor from closing the handle a second time.
    handle_ = INVALID_HANDLE_VALUE;
    // Set before the move, so the file is already read-only when it appears under its real name.
    if (readOnly) SetFileAttributesW(temporary_.c_str(), FILE_ATTRIBUTE_READONLY);
    // Without MOVEFILE_REPLACE_EXISTING: a file of that name is never replaced.
    if (!MoveFileExW(temporary_.c_str(), path_.c_str(), 0)) {
      // Read before the next call, which may overwrite the last error.
      const DWORD error = GetLastError();
      // DeleteFileW refuses a read-only file, so the attribute goes before the destructor tries to
      // delete it.
      if (readOnly) SetFileAttributesW(temporary_.c_str(), FILE_ATTRIBUTE_NORMAL);
      return ResultOf(error);
    }
    // The file now belongs to its real name; the destructor has nothing left to delete.
    temporary_.clear();
    return {};
  }

 private:
  HANDLE handle_;
  std::wstring path_, temporary_;
};

class WindowsHostFiles : public HostFiles {
 public:
  explicit WindowsHostFiles(std::function<std::string(const std::string&)> refusal)
      : refusal_(std::move(refusal)) {}

  char Separator() const override { return '\\'; }
  std::string Refusal(const std::string& path) override { return refusal_ ? refusal_(path) : ""; }
  bool IsDirectory(const std::string& path) override {
    const DWORD a = GetFileAttributesW(WindowsPathOf(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  // Stricter than IsDirectory: a junction or a symbolic link to a directory is a reparse point and
  // gives false.
  bool IsPlainDirectory(const std::string& path) override {
    const DWORD a = GetFileAttributesW(WindowsPathOf(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (a & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  }
  HostResult MakeDirectory(const std::string& path) override {
    return CreateDirectoryW(WindowsPathOf(path).c_str(), nullptr) ? HostResult{}
                                                                  : ResultOf(GetLastError());
  }
  HostResult SetDirectoryTime(const std::string& path, const LocalTime& time) override {
    FILETIME written;
    // A time that cannot be converted counts as success, and the directory keeps the time it has.
    if (!FileTimeOf(time, written)) return {};
    // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS. Sharing everything lets
    // it open beside other handles that allow the same.
    HANDLE h = CreateFileW(WindowsPathOf(path).c_str(), FILE_WRITE_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return ResultOf(GetLastError());
    const bool ok = SetFileTime(h, nullptr, &written, &written);
    // Taken before CloseHandle can change it; used only when SetFileTime failed.
    const DWORD error = GetLastError();
    CloseHandle(h);
    return ok ? HostResult{} : ResultOf(error);
  }
  std::unique_ptr<NewHostFile> Create(const std::string& path, HostResult& result) override {
    const std::wstring target = WindowsPathOf(path);
    // Reports an existing target before any data is written. One that appears later is still
    // caught by the move in Commit.
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
      result = ResultOf(ERROR_FILE_EXISTS);
      return nullptr;
    }
    const size_t slash = path.find_last_of("\\/");
    // The temporary file goes into the target's own folder, so that Commit's move is a rename
    // within it: "a\b.txt" gives "a", a bare "b.txt" gives ".".
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    // Only a name already taken leads to another try, with the next serial number; any other error
    // ends the loop at once.
    for (unsigned n = 0; n < 100; ++n) {
      const std::wstring temporary =
          WindowsPathOf(dir + "\\.zonpel-" + std::to_string(GetCurrentProcessId()) + "-" +
                        std::to_string(++serial_));
      // DELETE access is what allows the disposition to be set through this handle, and share mode
      // 0 keeps others from opening the file while it is written.
      HANDLE h = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        // Deleted when closed until Commit, so that a Ctrl-C or a crash leaves nothing behind.
        FILE_DISPOSITION_INFO drop = {TRUE};
        SetFileInformationByHandle(h, FileDispositionInfo, &drop, sizeof drop);
        result = {};
        return std::make_unique<WindowsNewFile>(h, target, temporary);
      }
      if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    result = ResultOf(GetLastError());
    return nullptr;
  }
  HostResult WriteStandardOutput(const uint8_t* bytes, size_t size) override {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (size > 0) {
      DWORD n = 0;
      const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
      if (!WriteFile(out, bytes, want, &n, nullptr)) return ResultOf(GetLastError());
      bytes += n;
      size -= n;
    }
    return {};
  }
  bool ErrorsAtTerminal() override {
    DWORD mode;
    // GetConsoleMode succeeds only on a console handle, so a redirected standard error gives
    // false.
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
  }
  int ErrorColumns() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 80;
    // Both window edges are inclusive: Left 0 and Right 119 make 120 columns.
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? columns : 80;
  }
  // Milliseconds since Windows started, not the time of day, so only differences between two
  // values mean anything.
  uint64_t NowMs() override { return GetTickCount64(); }
  std::string ErrorText(int error) override { return SystemReason(static_cast<DWORD>(error)); }
  bool FoldsCase() const override { return true; }
  bool WindowsNames() const override { return true; }

 private:
  std::function<std::string(const std::string&)> refusal_;
  unsigned serial_ = 0;
};

}  // namespace

std::unique_ptr<HostFiles> MakeHostFiles(std::function<std::string(const std::string&)> refusal) {
  return std::make_unique<WindowsHostFiles>(std::move(refusal));
}

}  // namespace zonpel
