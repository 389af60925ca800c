// The host console: standard output through an optional UTF-8 converter, output files as
// exact bytes, the key wait, and the end of the run.
#include "host_linux/console.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host_linux/drives.h"
#include "host_linux/whole_file.h"
#include "host_posix/console_sink.h"
#include "host_posix/interrupt.h"
#include "host_posix/keyboard.h"
#include "host_posix/terminal.h"
#include "host_posix/utf8_sink.h"
#include "text/error_line.h"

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

bool IsShiftJisName(const char* codeset) {
  if (codeset == nullptr) return false;
  for (const char* name : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS_KANJI"}) {
    if (SameAsciiNoCase(codeset, name)) return true;
  }
  return false;
}

LocaleCharset CharsetOfCodeset(const char* codeset) {
  if (IsUtf8Name(codeset)) return LocaleCharset::Utf8;
  return IsShiftJisName(codeset) ? LocaleCharset::ShiftJis : LocaleCharset::Other;
}

// The character set that a locale name such as "ja_JP.UTF-8@euro" asks for, when the locale
// itself is not installed and cannot be asked.
LocaleCharset CharsetOfLocaleName(const char* name) {
  const char* dot = std::strchr(name, '.');
  if (dot == nullptr) return LocaleCharset::Other;
  char codeset[16] = {};
  size_t n = 0;
  for (const char* p = dot + 1; *p != '\0' && *p != '@'; ++p) {
    if (n + 1 == sizeof codeset) return LocaleCharset::Other;
    codeset[n++] = *p;
  }
  return CharsetOfCodeset(codeset);
}

class PosixConsole : public FileKeepingConsole {
 public:
  PosixConsole(int outFd, int inFd, ConsoleEncoding encoding, AmbiguousWidth ambiguous,
               OwnEncoding outOwn, OwnEncoding errOwn)
      : errors_{&errSink_, errOwn},
        outSink_(outFd, nullptr, errors_),
        outOwn_(outOwn),
        inFd_(inFd),
        utf8Screen_(encoding == ConsoleEncoding::Utf8),
        ambiguousWide_(ambiguous == AmbiguousWidth::Wide) {
    ByteSink* sink = &outSink_;
    if (encoding == ConsoleEncoding::Utf8) {
      utf8_ = Utf8Sink::Make(outSink_, ambiguous);
      sink = utf8_.get();
      // UTF-8 grows past the stream's block, and into a pipe a write larger than the pipe
      // waits halfway for the reader: there the text goes on in pieces of the pipe's size.
      struct stat st;
      if (fstat(outFd, &st) == 0 && S_ISFIFO(st.st_mode)) {
        int pipeSize = fcntl(outFd, F_GETPIPE_SZ);
        if (pipeSize > 0) utf8_->SetPieceSize(static_cast<size_t>(pipeSize));
      }
    }
    console_ = std::make_unique<TextStream>(*sink);
    console_->SetImmediate(isatty(outFd) == 1);
  }

  ~PosixConsole() override { files_.CloseAll(); }

  TextStream& Console() override { return *console_; }

  TextStream* OpenOutputFile(const char* name) override {
    // Asked first, so that a block device or a drive's image is not even opened.
    struct stat st;
    if (stat(name, &st) == 0 && files_.Refused(name, FactsOf(st), errors_)) return nullptr;
    // Not emptied by the open: the open file is checked again first, in case the name
    // changed in between. A terminal named with -F must not become the controlling one.
    int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
      SayCannotCreate(errors_, name, std::strerror(errno));
      return nullptr;
    }
    bool ok = fstat(fd, &st) == 0 && !files_.Refused(name, FactsOf(st), errors_);
    if (ok && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
      SayCannotCreate(errors_, name, std::strerror(errno));
      ok = false;
    }
    if (!ok) {
      close(fd);
      return nullptr;
    }
    return files_.Add(std::make_unique<FdSink>(fd, name, errors_));
  }

  std::unique_ptr<WholeFile> CreateWholeFile(const char* name) override {
    return MakeWholeFile(name, files_, errors_);
  }

  void WaitKey() override {
    console_->Flush();
    WaitForKey(inFd_);
  }

  bool Finish() override {
    console_->Flush();
    bool ok = !console_->Failed() && !outSink_.Failed();
    if (!files_.CloseAll()) ok = false;
    RestoreTerminal();
    return ok;
  }

  OwnStream OwnOutput() override {
    console_->Flush();
    return {&outSink_, outOwn_};
  }

  OwnStream OwnErrors() override { return errors_; }

  Terminal* ScreenTerminal() override {
    if (terminal_ == nullptr) {
      console_->Flush();
      terminal_ = MakeHostTerminal(inFd_, outSink_.Fd(), utf8Screen_, ambiguousWide_);
    }
    return terminal_.get();
  }

  ByteSink* OutputBytes() override {
    console_->Flush();
    return &outSink_;
  }

  bool ErrorsAtTerminal() override { return isatty(STDERR_FILENO) == 1; }
  int ErrorColumns() override {
    struct winsize size;
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
  }

  int TerminalColumns() override {
    int fd = outSink_.Fd();
    if (isatty(fd) != 1) return 0;
    struct winsize size;
    return ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
  }

 private:
  ErrorSink errSink_{STDERR_FILENO};
  OwnStream errors_;
  FdSink outSink_;
  OwnEncoding outOwn_;
  int inFd_;
  bool utf8Screen_, ambiguousWide_;
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<Utf8Sink> utf8_;
  std::unique_ptr<TextStream> console_;
};

// A descriptor 0, 1 or 2 that is closed is opened on /dev/null (the lowest free number is
// the one that open takes).
void OpenMissingStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      close(opened);  // cannot happen while fd is the lowest free one
    }
  }
}

}  // namespace

ConsoleEncoding ChooseConsoleEncoding(const char* setting, bool isTerminal, LocaleCharset locale) {
  if (setting != nullptr && std::strcmp(setting, "sjis") == 0) return ConsoleEncoding::ShiftJis;
  if (setting != nullptr && std::strcmp(setting, "utf8") == 0) return ConsoleEncoding::Utf8;
  if (!isTerminal) return ConsoleEncoding::ShiftJis;
  return CountsAsUtf8(locale) ? ConsoleEncoding::Utf8 : ConsoleEncoding::ShiftJis;
}

LocaleCharset LocaleCharsetOf(const char* lcAll, const char* lcCtype, const char* lang) {
  const char* name = nullptr;
  for (const char* value : {lcAll, lcCtype, lang}) {
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) {
    return LocaleCharset::Posix;
  }
  // Asked without touching the process's own locale (zonpel itself runs in the C locale).
  locale_t loc = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return CharsetOfLocaleName(name);
  LocaleCharset charset = CharsetOfCodeset(nl_langinfo_l(CODESET, loc));
  freelocale(loc);
  return charset;
}

std::unique_ptr<HostConsole> MakeHostConsole(const Settings& settings) {
  OpenMissingStandardDescriptors();
  InstallInterruptHandlers();
  bool terminal = isatty(STDOUT_FILENO) == 1;
  const char* setting = settings.Console;
  LocaleCharset locale = LocaleCharsetOf(settings.LcAll, settings.LcCtype, settings.Lang);
  ConsoleEncoding encoding = ChooseConsoleEncoding(setting, terminal, locale);
  // zonpel's own text follows the locale on either stream, terminal or not: one locale
  // serves both here, but each stream is chosen for by itself.
  OwnEncoding own = ChooseOwnEncoding(setting, locale);
  return std::make_unique<PosixConsole>(STDOUT_FILENO, STDIN_FILENO, encoding,
                                        ReadAmbiguousWidth(settings.Ambiguous), own, own);
}

std::unique_ptr<HostConsole> MakeHostConsole(int outFd, int inFd, ConsoleEncoding encoding,
                                             AmbiguousWidth ambiguous, const OwnEncoding* own) {
  OwnEncoding chosen = own != nullptr                      ? *own
                       : encoding == ConsoleEncoding::Utf8 ? OwnEncoding::Utf8
                                                           : OwnEncoding::Ascii;
  return std::make_unique<PosixConsole>(outFd, inFd, encoding, ambiguous, chosen, chosen);
}

}  // namespace zonpel
