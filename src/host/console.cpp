// The host console: standard output through an optional UTF-8 converter, output files as
// exact bytes, the key wait, and the end of the run.
#include "host/console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/console_sink.h"
#include "host/interrupt.h"
#include "host/keyboard.h"
#include "host/utf8_sink.h"

namespace zonpel {

namespace {

bool SameAsciiNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

bool IsUtf8Name(const char* codeset) {
  return codeset != nullptr &&
         (SameAsciiNoCase(codeset, "UTF-8") || SameAsciiNoCase(codeset, "UTF8"));
}

// The character set that a locale name such as "ja_JP.UTF-8@euro" asks for, when the locale
// itself is not installed and cannot be asked.
bool LocaleNameIsUtf8(const char* name) {
  const char* dot = name == nullptr ? nullptr : std::strchr(name, '.');
  if (dot == nullptr) return false;
  char codeset[16] = {};
  size_t n = 0;
  for (const char* p = dot + 1; *p != '\0' && *p != '@'; ++p) {
    if (n + 1 == sizeof codeset) return false;
    codeset[n++] = *p;
  }
  return IsUtf8Name(codeset);
}

// The character set of the environment's locale, asked without touching the process's own
// locale (zonpel itself runs in the C locale).
bool LocaleIsUtf8() {
  locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) {
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(var);
      if (value != nullptr && *value != '\0') return LocaleNameIsUtf8(value);
    }
    return false;
  }
  bool utf8 = IsUtf8Name(nl_langinfo_l(CODESET, loc));
  freelocale(loc);
  return utf8;
}

// ZONPEL_CONSOLE's value decides when it is "sjis" or "utf8"; otherwise a terminal whose
// locale's character set is UTF-8 gets UTF-8. codeset() is called only in that last case.
template <class Codeset>
ConsoleEncoding Choose(const char* setting, bool isTerminal, Codeset codeset) {
  if (setting != nullptr && std::strcmp(setting, "sjis") == 0) return ConsoleEncoding::ShiftJis;
  if (setting != nullptr && std::strcmp(setting, "utf8") == 0) return ConsoleEncoding::Utf8;
  if (!isTerminal) return ConsoleEncoding::ShiftJis;
  return IsUtf8Name(codeset()) ? ConsoleEncoding::Utf8 : ConsoleEncoding::ShiftJis;
}

struct OutputFile {
  explicit OutputFile(int fd) : sink(fd), stream(sink) {}
  FdSink sink;
  TextStream stream;
};

class PosixConsole : public HostConsole {
 public:
  PosixConsole(int outFd, int inFd, ConsoleEncoding encoding) : outSink_(outFd), inFd_(inFd) {
    ByteSink* sink = &outSink_;
    if (encoding == ConsoleEncoding::Utf8) {
      utf8_ = Utf8Sink::Make(outSink_);
      if (utf8_) sink = utf8_.get();
    }
    console_ = std::make_unique<TextStream>(*sink);
    console_->SetImmediate(isatty(outFd) == 1);
  }

  ~PosixConsole() override { CloseAll(); }

  TextStream& Console() override { return *console_; }

  TextStream* OpenOutputFile(const char* name) override {
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    files_.push_back(std::make_unique<OutputFile>(fd));
    return &files_.back()->stream;
  }

  void CloseOutputFile(TextStream* stream) override {
    for (auto it = files_.begin(); it != files_.end(); ++it) {
      if (&(*it)->stream != stream) continue;
      (*it)->stream.Flush();
      close((*it)->sink.Fd());
      files_.erase(it);
      return;
    }
  }

  void WaitKey() override {
    console_->Flush();
    WaitForKey(inFd_);
  }

  void Finish() override {
    console_->Flush();
    CloseAll();
    RestoreTerminal();
  }

 private:
  void CloseAll() {
    while (!files_.empty()) CloseOutputFile(&files_.back()->stream);
  }

  FdSink outSink_;
  int inFd_;
  std::unique_ptr<Utf8Sink> utf8_;
  std::unique_ptr<TextStream> console_;
  std::vector<std::unique_ptr<OutputFile>> files_;
};

}  // namespace

ConsoleEncoding ChooseConsoleEncoding(const char* setting, bool isTerminal, const char* codeset) {
  return Choose(setting, isTerminal, [codeset] { return codeset; });
}

std::unique_ptr<HostConsole> MakeHostConsole() {
  InstallInterruptHandlers();
  bool terminal = isatty(STDOUT_FILENO) == 1;
  // The locale is only asked when it can matter.
  ConsoleEncoding encoding =
      Choose(std::getenv("ZONPEL_CONSOLE"), terminal, [] { return LocaleIsUtf8() ? "UTF-8" : ""; });
  return MakeHostConsole(STDOUT_FILENO, STDIN_FILENO, encoding);
}

std::unique_ptr<HostConsole> MakeHostConsole(int outFd, int inFd, ConsoleEncoding encoding) {
  return std::make_unique<PosixConsole>(outFd, inFd, encoding);
}

}  // namespace zonpel
