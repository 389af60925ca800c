// The Windows console: standard output through an optional converter, output files as exact
// bytes, the key wait, and the end of the run.
#include "host_windows/console.h"

#include <fcntl.h>
#include <io.h>
#include <winioctl.h>

#include <cstring>
#include <optional>
#include <vector>

#include "host_windows/console_sink.h"
#include "host_windows/drives.h"
#include "host_windows/interrupt.h"
#include "host_windows/keyboard.h"
#include "host_windows/long_path.h"
#include "host_windows/terminal.h"
#include "host_windows/whole_file.h"
#include "host_windows/wide_text.h"
#include "text/own_text.h"

namespace zonpel {

namespace {

// GetConsoleMode succeeds on console handles alone, so a file, a pipe or NUL gives false. A null
// or invalid handle is ruled out before the call.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

HANDLE OpenNul(DWORD access) {
  return CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

// zonpel's own text, UTF-8, on a console: each Put as UTF-16 through WriteConsoleW.
class ConsoleOwnSink : public ByteSink {
 public:
  explicit ConsoleOwnSink(HANDLE console) : writer_(console) {}
  void Put(const uint8_t* data, size_t size) override {
    std::wstring wide = WideFromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    writer_.Write(wide.c_str(), wide.size());
  }
  bool Failed() const override { return writer_.Failed(); }

 private:
  ConsoleWriter writer_;
};

// Standard error redirected: each Put through WriteFile, failures ignored (there is nowhere
// left to say them).
class ErrorHandleSink : public ByteSink {
 public:
  explicit ErrorHandleSink(HANDLE handle) : handle_(handle) {}
  void Put(const uint8_t* data, size_t size) override {
    DWORD written = 0;
    while (size > 0 && WriteFile(handle_, data, static_cast<DWORD>(size), &written, nullptr) &&
           written > 0) {
      data += written;
      size -= written;
    }
  }

 private:
  HANDLE handle_;
};

class WindowsConsole : public FileKeepingConsole {
 public:
  WindowsConsole(HANDLE out, HANDLE in, ConsoleOutput output, WideWriter* writer,
                 AmbiguousWidth ambiguous, OwnEncoding own)
      : outSink_(out), in_(in), own_(own), ambiguousWide_(ambiguous == AmbiguousWidth::Wide) {
    if (IsConsole(out)) outOwnConsole_ = std::make_unique<ConsoleOwnSink>(out);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (IsConsole(err)) {
      errConsole_ = std::make_unique<ConsoleOwnSink>(err);
    } else if (err != nullptr && err != INVALID_HANDLE_VALUE) {
      errFile_ = std::make_unique<ErrorHandleSink>(err);
    }
    ByteSink* sink = &outSink_;
    if (output != ConsoleOutput::ShiftJis) {
      if (writer == nullptr && output == ConsoleOutput::Wide) {
        ownWriter_ = std::make_unique<ConsoleWriter>(out);
      } else if (writer == nullptr) {
        ownWriter_ = std::make_unique<Utf8Writer>(outSink_);
      }
      converter_ = ShiftJisWideSink::Make(writer != nullptr ? *writer : *ownWriter_, ambiguous);
      sink = converter_.get();
    }
    console_ = std::make_unique<TextStream>(*sink);
    console_->SetImmediate(IsConsole(out) || output == ConsoleOutput::Wide);
    outSink_.SayFailuresOn(OwnErrors());
  }

  ~WindowsConsole() override { files_.CloseAll(); }

  TextStream& Console() override { return *console_; }

  TextStream* OpenOutputFile(const char* name) override {
    // A device is refused by its name: opening it for writing may act on it already.
    if (IsDevicePath(name) && files_.Refused(name, DeviceFacts(), OwnErrors())) return nullptr;
    // Opened without emptying it, so that a drive's own image is refused before it loses a
    // byte; emptied once it may be written.
    std::wstring wide = WindowsPathOf(name);
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      std::string why = SystemReason(GetLastError());
      SayCannotCreate(OwnErrors(), name, why.c_str());
      return nullptr;
    }
    if (files_.Refused(name, FactsOfHandle(h), OwnErrors())) {
      CloseHandle(h);
      return nullptr;
    }
    if (GetFileType(h) == FILE_TYPE_DISK && !SetEndOfFile(h)) {
      std::string why = SystemReason(GetLastError());
      SayCannotCreate(OwnErrors(), name, why.c_str());
      CloseHandle(h);
      return nullptr;
    }
    return files_.Add(std::make_unique<HandleSink>(h, name, OwnErrors()));
  }

  std::unique_ptr<WholeFile> CreateWholeFile(const char* name) override {
    return MakeWholeFile(name, files_, OwnErrors());
  }

  void WaitKey() override {
    console_->Flush();
    WaitForKey(in_);
  }

  bool Finish() override {
    console_->Flush();
    bool ok = !console_->Failed();
    if (!files_.CloseAll()) ok = false;
    RestoreConsoleMode();
    if (outOwnConsole_ && outOwnConsole_->Failed()) ok = false;
    return ok;
  }

  OwnStream OwnOutput() override {
    console_->Flush();
    if (outOwnConsole_) return {outOwnConsole_.get(), OwnEncoding::Utf8, true};
    return {&outSink_, own_, true};
  }

  OwnStream OwnErrors() override {
    if (errConsole_) return {errConsole_.get(), OwnEncoding::Utf8, true};
    return {errFile_.get(), own_, true};
  }

  Terminal* ScreenTerminal() override {
    if (terminal_ == nullptr) {
      console_->Flush();
      terminal_ = MakeHostTerminal(in_, outSink_.Handle(), ambiguousWide_);
    }
    return terminal_.get();
  }

  ByteSink* OutputBytes() override {
    console_->Flush();
    return &outSink_;
  }

  bool ErrorsAtTerminal() override { return errConsole_ != nullptr; }
  int ErrorColumns() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 80;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? columns : 80;
  }

  int TerminalColumns() override {
    HANDLE out = outSink_.Handle();
    CONSOLE_SCREEN_BUFFER_INFO info;
    DWORD mode = 0;
    if (!GetConsoleScreenBufferInfo(out, &info) || !GetConsoleMode(out, &mode)) return 0;
    // A console draws colours once asked to (Windows 10 on); an older one would show the
    // escapes, so it gets none.
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 &&
        !SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
      return 0;
    }
    int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? columns : 80;
  }

 private:
  HandleSink outSink_;
  HANDLE in_;
  OwnEncoding own_;
  bool ambiguousWide_;
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<ConsoleOwnSink> outOwnConsole_;
  std::unique_ptr<ConsoleOwnSink> errConsole_;
  std::unique_ptr<ErrorHandleSink> errFile_;
  std::unique_ptr<WideWriter> ownWriter_;
  std::unique_ptr<ShiftJisWideSink> converter_;
  std::unique_ptr<TextStream> console_;
};

}  // namespace

ConsoleOutput ChooseConsoleOutput(const char* setting, bool isConsole) {
  // The match is exact and case-sensitive: "SJIS" counts as no setting, and isConsole decides.
  if (setting != nullptr && std::strcmp(setting, "sjis") == 0) return ConsoleOutput::ShiftJis;
  if (setting != nullptr && std::strcmp(setting, "utf8") == 0) return ConsoleOutput::Utf8;
  return isConsole ? ConsoleOutput::Wide : ConsoleOutput::ShiftJis;
}

std::unique_ptr<HostConsole> MakeHostConsole(const Settings& settings) {
  InstallInterruptHandlers();
  // The text stream makes its own CR LF; nothing of the C runtime may add another.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  // A standard handle that zonpel starts without (a program started with none) is the NUL
  // device, as if the output were thrown away and the input at its end.
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) out = OpenNul(GENERIC_WRITE);
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (in == nullptr || in == INVALID_HANDLE_VALUE) in = OpenNul(GENERIC_READ);
  ConsoleOutput output = ChooseConsoleOutput(settings.Console, IsConsole(out));
  return MakeHostConsole(out, in, output, nullptr, ReadAmbiguousWidth(settings.Ambiguous),
                         OwnEncodingOf(settings.Console));
}

OwnEncoding OwnEncodingOf(const char* setting) {
  // Windows sets no locale in the environment, so a redirected stream gets what Linux
  // writes in the C/POSIX locale.
  return ChooseOwnEncoding(setting, LocaleCharset::Posix);
}

std::unique_ptr<HostConsole> MakeHostConsole(HANDLE out, HANDLE in, ConsoleOutput output,
                                             WideWriter* writer, AmbiguousWidth ambiguous,
                                             OwnEncoding own) {
  return std::make_unique<WindowsConsole>(out, in, output, writer, ambiguous, own);
}

}  // namespace zonpel
