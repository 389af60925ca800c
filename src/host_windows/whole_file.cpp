// A file written beside its name and moved over it when whole.
#include "host_windows/whole_file.h"

#include <windows.h>

#include <string>

#include "host_windows/console_sink.h"
#include "host_windows/drives.h"
#include "host_windows/interrupt.h"
#include "host_windows/long_path.h"
#include "host_windows/wide_text.h"

namespace zonpel {

namespace {

// Why the existing file of path may not be replaced, "" when it may (or there is none).
std::string ReplaceRefusal(const OutputFiles& files, const char* name, const std::wstring& path) {
  // A device path is never opened to be asked: opening it may act on it already.
  if (IsDevicePath(name)) return files.ReplaceRefusal(DeviceFacts());
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "";
  FileFacts facts;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    facts.Kind = FileKind::Directory;
    return files.ReplaceRefusal(facts);
  }
  HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "";
  facts = FactsOfHandle(h);
  CloseHandle(h);
  return files.ReplaceRefusal(facts);
}

class WindowsWholeFile : public WholeFile {
 public:
  WindowsWholeFile(HANDLE h, const char* name, std::wstring path, std::wstring temporary,
                   const OutputFiles& files, const OwnStream& errors)
      : name_(name),
        path_(std::move(path)),
        temporary_(std::move(temporary)),
        files_(files),
        errors_(errors),
        sink_(h, name, errors) {}

  ~WindowsWholeFile() override {
    if (!done_) Discard();
  }

  void Put(const uint8_t* data, size_t size) override { sink_.Put(data, size); }
  bool Failed() const override { return sink_.Failed(); }

  bool Commit() override {
    if (done_) return false;
    if (sink_.Failed() || !sink_.Close()) {
      Discard();
      return false;
    }
    // Asked again at the last moment: the name may have become a drive's image meanwhile.
    std::string why = ReplaceRefusal(files_, name_.c_str(), path_);
    if (!why.empty()) {
      SayCannotCreate(errors_, name_.c_str(), why.c_str());
      Discard();
      return false;
    }
    if (!MoveFileExW(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      std::string reason = SystemReason(GetLastError());
      SayCannotCreate(errors_, name_.c_str(), reason.c_str());
      Discard();
      return false;
    }
    ForgetTemporaryFile();
    done_ = true;
    return true;
  }

 private:
  void Discard() {
    sink_.Close();
    DeleteFileW(temporary_.c_str());
    ForgetTemporaryFile();
    done_ = true;
  }

  std::string name_;
  std::wstring path_;
  std::wstring temporary_;
  const OutputFiles& files_;
  OwnStream errors_;
  HandleSink sink_;
  bool done_ = false;
};

}  // namespace

std::unique_ptr<WholeFile> MakeWholeFile(const char* name, const OutputFiles& files,
                                         const OwnStream& errors) {
  std::wstring path = WindowsPathOf(name);
  std::string why = ReplaceRefusal(files, name, path);
  if (!why.empty()) {
    SayCannotCreate(errors, name, why.c_str());
    return nullptr;
  }
  HANDLE h = INVALID_HANDLE_VALUE;
  std::wstring temporary;
  DWORD error = 0;
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = path + L".zonpel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(attempt);
    // Shared for deletion, so that the interrupt handler can remove it while it is open.
    h = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (error != 0 && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  if (h == INVALID_HANDLE_VALUE) {
    std::string reason = SystemReason(error);
    SayCannotCreate(errors, name, reason.c_str());
    return nullptr;
  }
  RememberTemporaryFile(temporary);
  return std::make_unique<WindowsWholeFile>(h, name, path, temporary, files, errors);
}

}  // namespace zonpel
