// libarchive's own addresses, and temporary copies deleted on close.
#include "host_windows/archive_host.h"

#include <windows.h>

#include "host_windows/handle_byte_source.h"
#include "host_windows/long_path.h"
#include "host_windows/wide_text.h"
#include "text/failures.h"

namespace zonpel {

namespace {

// The copy: written at offsets, its size set at the end, then read through the same handle.
// FILE_FLAG_DELETE_ON_CLOSE removes it when the handle closes, at the end of the drive or
// of the process, even one that is ended from outside.
class TemporaryCopy : public ImageCopy {
 public:
  explicit TemporaryCopy(HANDLE h) : handle_(h) {}
  ~TemporaryCopy() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;

  bool Write(uint64_t offset, const uint8_t* data, size_t size) override {
    while (size > 0) {
      OVERLAPPED at = {};
      at.Offset = static_cast<DWORD>(offset);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      DWORD piece = size < (1u << 30) ? static_cast<DWORD>(size) : (1u << 30);
      DWORD written = 0;
      if (!WriteFile(handle_, data, piece, &written, &at)) return Failed(GetLastError());
      if (written == 0) return Failed(ERROR_WRITE_FAULT);
      offset += written;
      data += written;
      size -= written;
    }
    return true;
  }

  std::unique_ptr<ByteSource> Finish(uint64_t size) override {
    // Bytes never written read as zeros: the file is extended to its size.
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)) {
      Failed(GetLastError());
      return nullptr;
    }
    auto source = std::make_unique<FileHandleSource>(handle_, size);
    handle_ = INVALID_HANDLE_VALUE;
    return source;
  }

  std::string Reason() const override { return reason_; }

 private:
  bool Failed(DWORD code) {
    reason_ = CopyFailure(CopyFault::CannotWrite, "", SystemReason(code));
    return false;
  }

  HANDLE handle_;
  std::string reason_;
};

}  // namespace

const ArchiveLibrary* LinkedArchiveLibrary() {
  static const ArchiveLibrary library = [] {
    ArchiveLibrary l;
#define ZONPEL_ARCHIVE_ADDRESS(function) l.function = &::function;
    ZONPEL_ARCHIVE_FUNCTIONS(ZONPEL_ARCHIVE_ADDRESS)
#undef ZONPEL_ARCHIVE_ADDRESS
    return l;
  }();
  return &library;
}

std::unique_ptr<ImageCopy> NewTemporaryCopy(const std::wstring& folder, std::string& reason) {
  std::wstring base = folder;
  if (base.empty()) {
    wchar_t temp[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) {
      reason = CopyFailure(CopyFault::NoTempFolder, "", SystemReason(GetLastError()));
      return nullptr;
    }
    base.assign(temp, length);
  }
  // A name of zonpel's own that no file has yet: CREATE_NEW fails on one that exists.
  static unsigned counter = 0;
  DWORD code = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && code == ERROR_FILE_EXISTS; ++attempt) {
    std::wstring name = base + L"zonpel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++counter) +
                        L".tmp";
    HANDLE h =
        CreateFileW(LongPath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) return std::make_unique<TemporaryCopy>(h);
    code = GetLastError();
  }
  reason = CopyFailure(CopyFault::CannotMake, Utf8FromWide(base), SystemReason(code));
  return nullptr;
}

}  // namespace zonpel
