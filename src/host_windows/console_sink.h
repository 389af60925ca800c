// The byte sinks under standard output and the output files on Windows: a handle that gets
// the bytes exactly, and a console that gets the Shift_JIS text as UTF-16.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/text_stream.h"

namespace zonpel {

// A handle as a byte sink that reports its first failure.
class HandleSink : public ByteSink {
 public:
  // name: the output file's UTF-8 path for the line on standard error, or nullptr for
  // standard output.
  explicit HandleSink(HANDLE handle, const char* name = nullptr)
      : handle_(handle), name_(name == nullptr ? "" : name), standardOutput_(name == nullptr) {}

  // Every byte through WriteFile, going on after partial writes. At the first failure it
  // says why on standard error (a closed pipe on standard output is no news: a filter just
  // ends) and writes nothing more.
  void Put(const uint8_t* data, size_t size) override;
  bool Failed() const override { return error_ != 0; }

  // Closes the handle; returns false (and says why, unless a write failed before) when the
  // close reports an error or a write had failed.
  bool Close();

  HANDLE Handle() const { return handle_; }

 private:
  void Fail(DWORD error);

  HANDLE handle_;
  std::string name_;
  bool standardOutput_;
  DWORD error_ = 0;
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

// Shift_JIS (code page 932, with the NEC and IBM extensions) to UTF-16 on the way to the
// console, so that the text reads right whatever the console's code page.
//
// Every code is converted once, when the sink is made, into a table. ASCII and control
// bytes pass unchanged (CR LF must reach the console). Each code keeps the columns of its
// bytes, so the columns of a dump stay aligned: a pair that has no character, or only a
// private-use one, becomes "〓" (U+3013, two columns); a single byte or a lone lead byte
// that has none (or only a private-use or C1 control one) becomes U+FFFD, one column. A
// lead byte at the end of one Put waits for the trail byte of the next.
class ShiftJisWideSink : public ByteSink {
 public:
  // Returns nullptr when Windows has no converter for code page 932.
  static std::unique_ptr<ShiftJisWideSink> Make(WideWriter& writer);

  void Put(const uint8_t* data, size_t size) override;
  // A lead byte still waiting becomes U+FFFD; then everything goes to the writer.
  void Flush() override;
  bool Failed() const override { return writer_.Failed(); }

 private:
  static constexpr unsigned kLeadCount = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);
  static constexpr unsigned kTrailCount = 0xFC - 0x40 + 1;
  static constexpr size_t kOutSize = 4096;
  static constexpr wchar_t kGeta = 0x3013;         // 〓, two columns like a pair
  static constexpr wchar_t kReplacement = 0xFFFD;  // one column like a single byte

  explicit ShiftJisWideSink(WideWriter& writer) : writer_(writer) {}
  bool BuildTables();

  static bool IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
  static bool IsTrail(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
  static unsigned LeadIndex(uint8_t b) { return b <= 0x9F ? b - 0x81u : b - 0xE0u + 31u; }

  void Emit(wchar_t c);        // as it is
  void EmitPair(wchar_t c);    // a pair's table entry: 0 becomes "〓"
  void EmitSingle(wchar_t c);  // a single byte's or a lone lead's: 0 becomes U+FFFD
  void Drain();

  WideWriter& writer_;
  wchar_t pairs_[kLeadCount][kTrailCount] = {};  // 0: no character
  wchar_t singles_[128] = {};                    // the bytes 0x80 to 0xFF on their own
  bool leadWaiting_ = false;
  uint8_t lead_ = 0;
  size_t used_ = 0;
  wchar_t out_[kOutSize];
};

}  // namespace zonpel
