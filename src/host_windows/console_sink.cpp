// Handles, the console's UTF-16 writes, and Shift_JIS to UTF-16 through tables built once from
// the column policy.
#include "host_windows/console_sink.h"

#include "host_windows/console.h"
#include "host_windows/pipe_errors.h"
#include "host_windows/wide_text.h"
#include "text/utf8.h"

namespace zonpel {

namespace {

constexpr DWORD kPiece = 32 * 1024;  // bytes or characters handed to Windows at once

}  // namespace

// A pipe whose reader has gone is the end of a filter, as with zonpel A: | more.
void HandleSink::Fail(DWORD error) {
  ReportingSink::Fail(error, IsClosedPipe(error), SystemReason(error));
}

void HandleSink::Put(const uint8_t* data, size_t size) {
  while (size > 0 && Error() == 0) {
    DWORD piece = size < kPiece ? static_cast<DWORD>(size) : kPiece;
    DWORD written = 0;
    if (!WriteFile(handle_, data, piece, &written, nullptr)) {
      Fail(GetLastError());
      return;
    }
    // A write that takes nothing and reports nothing would loop for ever: a full disk.
    if (written == 0) {
      Fail(ERROR_DISK_FULL);
      return;
    }
    data += written;
    size -= written;
  }
}

bool HandleSink::Close() {
  HANDLE h = handle_;
  handle_ = INVALID_HANDLE_VALUE;
  if (h == INVALID_HANDLE_VALUE) return Error() == 0;
  if (!CloseHandle(h) && Error() == 0) Fail(GetLastError());
  return Error() == 0;
}

void ConsoleWriter::Write(const wchar_t* text, size_t size) {
  while (size > 0) {
    DWORD piece = size < kPiece ? static_cast<DWORD>(size) : kPiece;
    DWORD written = 0;
    if (!WriteConsoleW(console_, text, piece, &written, nullptr) || written == 0) return;
    text += written;
    size -= written;
  }
}

void Utf8Writer::Write(const wchar_t* text, size_t size) {
  uint8_t out[3 * 256];
  size_t used = 0;
  for (size_t i = 0; i < size; ++i) {
    if (sizeof out - used < 3) {
      next_.Put(out, used);
      used = 0;
    }
    // The sink writes characters of the Basic Multilingual Plane only, never a surrogate.
    used += EncodeUtf8(static_cast<uint16_t>(text[i]), out + used);
  }
  if (used > 0) next_.Put(out, used);
}

std::unique_ptr<ShiftJisWideSink> ShiftJisWideSink::Make(WideWriter& writer,
                                                         AmbiguousWidth ambiguous) {
  return std::unique_ptr<ShiftJisWideSink>(new ShiftJisWideSink(writer, ambiguous));
}

void ShiftJisWideSink::Drain() {
  if (used_ > 0) writer_.Write(out_, used_);
  used_ = 0;
}

void ShiftJisWideSink::Emit(wchar_t c) {
  if (used_ == kOutSize) Drain();
  out_[used_++] = c;
}

void ShiftJisWideSink::Put(const uint8_t* data, size_t size) {
  reader_.Put(codes_, data, size, *this);
  Drain();
}

void ShiftJisWideSink::Flush() {
  reader_.Flush(codes_, *this);
  Drain();
}

}  // namespace zonpel
