// Handles, the console's UTF-16 writes, and Shift_JIS to UTF-16 through tables built once.
#include "host_windows/console_sink.h"

#include "host_windows/console.h"
#include "host_windows/pipe_errors.h"
#include "host_windows/wide_text.h"

namespace zonpel {

namespace {

constexpr DWORD kPiece = 32 * 1024;  // bytes or characters handed to Windows at once

// The UTF-16 of one code of one or two bytes in code page 932, or 0 when it has no
// character, a private-use one, or a control character (C1 codes must never reach a
// console).
wchar_t ConvertOne(const uint8_t* code, int size) {
  wchar_t out[2];
  int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(code), size,
                              out, 2);
  if (n != 1) return 0;
  wchar_t c = out[0];
  if (c < 0xA0 || (c >= 0xD800 && c <= 0xF8FF) || c == 0xFFFD) return 0;
  return c;
}

}  // namespace

void HandleSink::Fail(DWORD error) {
  error_ = error;
  // A pipe whose reader has gone: the end of a filter, as with zonpel A: | more.
  if (standardOutput_ && IsClosedPipe(error)) return;
  ReportProblem((standardOutput_ ? std::string("standard output") : name_) +
                ": cannot write: " + SystemReason(error));
}

void HandleSink::Put(const uint8_t* data, size_t size) {
  while (size > 0 && error_ == 0) {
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
  if (h == INVALID_HANDLE_VALUE) return error_ == 0;
  if (!CloseHandle(h) && error_ == 0) Fail(GetLastError());
  return error_ == 0;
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
    unsigned c = text[i];
    if (c < 0x80) {
      out[used++] = static_cast<uint8_t>(c);
    } else if (c < 0x800) {
      out[used++] = static_cast<uint8_t>(0xC0 | (c >> 6));
      out[used++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
      out[used++] = static_cast<uint8_t>(0xE0 | (c >> 12));
      out[used++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      out[used++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
  }
  if (used > 0) next_.Put(out, used);
}

std::unique_ptr<ShiftJisWideSink> ShiftJisWideSink::Make(WideWriter& writer) {
  if (!IsValidCodePage(932)) return nullptr;
  std::unique_ptr<ShiftJisWideSink> sink(new ShiftJisWideSink(writer));
  if (!sink->BuildTables()) return nullptr;
  return sink;
}

bool ShiftJisWideSink::BuildTables() {
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    uint8_t code = static_cast<uint8_t>(b);
    if (!IsLead(code)) singles_[b - 0x80] = ConvertOne(&code, 1);
  }
  bool any = false;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(static_cast<uint8_t>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsTrail(static_cast<uint8_t>(trail))) continue;
      uint8_t code[2] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
      wchar_t c = ConvertOne(code, 2);
      pairs_[LeadIndex(code[0])][trail - 0x40] = c;
      any = any || c != 0;
    }
  }
  return any;
}

void ShiftJisWideSink::Drain() {
  if (used_ > 0) writer_.Write(out_, used_);
  used_ = 0;
}

void ShiftJisWideSink::Emit(wchar_t c) {
  if (used_ == kOutSize) Drain();
  out_[used_++] = c;
}

void ShiftJisWideSink::EmitPair(wchar_t c) { Emit(c != 0 ? c : kGeta); }

void ShiftJisWideSink::EmitSingle(wchar_t c) { Emit(c != 0 ? c : kReplacement); }

void ShiftJisWideSink::Put(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = data[i];
    if (leadWaiting_) {
      leadWaiting_ = false;
      if (IsTrail(b)) {
        EmitPair(pairs_[LeadIndex(lead_)][b - 0x40]);
        continue;
      }
      // The lead byte had no partner; the byte after it stands for itself.
      EmitSingle(0);
    }
    if (b < 0x80) {
      Emit(static_cast<wchar_t>(b));
    } else if (IsLead(b)) {
      leadWaiting_ = true;
      lead_ = b;
    } else {
      EmitSingle(singles_[b - 0x80]);
    }
  }
  Drain();
}

void ShiftJisWideSink::Flush() {
  if (leadWaiting_) {
    leadWaiting_ = false;
    EmitSingle(0);
  }
  Drain();
}

}  // namespace zonpel
