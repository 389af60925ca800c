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
  std::unique_ptr<ShiftJisWideSink> sink(new ShiftJisWideSink(writer));
  sink->BuildTables(ambiguous);
  return sink;
}

void ShiftJisWideSink::BuildTables(AmbiguousWidth ambiguous) {
  for (unsigned b = 0x80; b <= 0xFF; ++b) singles_[b - 0x80] = ShowSingle(static_cast<uint8_t>(b));
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsShiftJisLead(static_cast<uint8_t>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      pairs_[ShiftJisLeadIndex(static_cast<uint8_t>(lead))][trail - kShiftJisTrailFirst] =
          ShowPair(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail), ambiguous);
    }
  }
}

void ShiftJisWideSink::Drain() {
  if (used_ > 0) writer_.Write(out_, used_);
  used_ = 0;
}

void ShiftJisWideSink::Emit(wchar_t c) {
  if (used_ == kOutSize) Drain();
  out_[used_++] = c;
}

void ShiftJisWideSink::EmitPair(const ShownCode& c) {
  Emit(static_cast<wchar_t>(c.CodePoint));
  if (c.Blank) Emit(L' ');
}

void ShiftJisWideSink::Put(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = data[i];
    if (leadWaiting_) {
      leadWaiting_ = false;
      if (IsShiftJisTrail(b)) {
        EmitPair(pairs_[ShiftJisLeadIndex(lead_)][b - kShiftJisTrailFirst]);
        continue;
      }
      // The lead byte had no partner; the byte after it stands for itself.
      Emit(singles_[lead_ - 0x80]);
    }
    if (b < 0x80) {
      Emit(static_cast<wchar_t>(b));
    } else if (IsShiftJisLead(b)) {
      leadWaiting_ = true;
      lead_ = b;
    } else {
      Emit(singles_[b - 0x80]);
    }
  }
  Drain();
}

void ShiftJisWideSink::Flush() {
  if (leadWaiting_) {
    leadWaiting_ = false;
    Emit(singles_[lead_ - 0x80]);
  }
  Drain();
}

}  // namespace zonpel
