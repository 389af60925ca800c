// The byte sinks under standard output and the output files on Windows: a handle that gets
// the bytes exactly, and a console that gets the Shift_JIS text as UTF-16.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "console/console.h"
#include "core/services.h"
#include "core/text_stream.h"
#include "text/columns.h"
#include "text/shift_jis_codes.h"

namespace zonpel {

// A handle as a byte sink that reports its first failure.
class HandleSink : public ReportingSink {
 public:
  // name: the output file's UTF-8 path for the line on standard error, or nullptr for
  // standard output. errors: where that line goes.
  explicit HandleSink(HANDLE handle, const char* name = nullptr, OwnStream errors = {})
      : ReportingSink(name, errors), handle_(handle) {}

  // Every byte through WriteFile, going on after partial writes, until the first failure.
  void Put(const uint8_t* data, size_t size) override;

  // Closes the handle; returns false (and says why, unless a write failed before) when the
  // close reports an error or a write had failed.
  bool Close() override;

  HANDLE Handle() const { return handle_; }

 private:
  void Fail(DWORD error);

  HANDLE handle_;
};

// Where converted text goes: the console's WriteConsoleW, or a test's record of it.
class WideWriter {
 public:
  virtual ~WideWriter() = default;
  virtual void Write(const wchar_t* text, size_t size) = 0;
  virtual bool Failed() const { return false; }
};

// WriteConsoleW on a console handle, in pieces the console takes.
class ConsoleWriter : public WideWriter {
 public:
  explicit ConsoleWriter(HANDLE console) : console_(console) {}
  void Write(const wchar_t* text, size_t size) override;

 private:
  HANDLE console_;
};

// UTF-16 as UTF-8 bytes into a byte sink (ZONPEL_CONSOLE=utf8).
class Utf8Writer : public WideWriter {
 public:
  explicit Utf8Writer(ByteSink& next) : next_(next) {}
  void Write(const wchar_t* text, size_t size) override;
  bool Failed() const override { return next_.Failed(); }

 private:
  ByteSink& next_;
};

// Shift_JIS (with the NEC and IBM extensions) to UTF-16 on the way to the console, so that
// the text reads right whatever the console's code page. text/shift_jis_codes.h reads the
// text into the codes that every host shows (the same columns as on Linux); this sink only
// writes each as UTF-16, and a blank after a narrow one that stands for a pair.
class ShiftJisWideSink : public ByteSink {
 public:
  // A sink into writer; ambiguous: how wide the ambiguous characters count.
  static std::unique_ptr<ShiftJisWideSink> Make(WideWriter& writer,
                                                AmbiguousWidth ambiguous = AmbiguousWidth::Narrow);

  void Put(const uint8_t* data, size_t size) override;
  // A lead byte still waiting becomes U+FFFD; then everything goes to the writer.
  void Flush() override;
  bool Failed() const override { return writer_.Failed(); }

 private:
  static constexpr size_t kOutSize = 4096;

  ShiftJisWideSink(WideWriter& writer, AmbiguousWidth ambiguous)
      : writer_(writer), codes_(ambiguous) {}

  void Emit(wchar_t c);
  void Drain();

  // What the reader gives: ASCII as it is, every other code as its character.
  friend class ShiftJisReader;
  void Byte(uint8_t b) { Emit(static_cast<wchar_t>(b)); }
  void Code(const ShownCode& c) {
    Emit(static_cast<wchar_t>(c.CodePoint));
    if (c.Blank) Emit(L' ');
  }

  WideWriter& writer_;
  ShownCodes codes_;
  ShiftJisReader reader_;
  size_t used_ = 0;
  wchar_t out_[kOutSize];
};

}  // namespace zonpel
