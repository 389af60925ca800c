// The text of --map and --find goes out as zonpel's own: UTF-8 with LF line ends, or
// Shift_JIS under ZONPEL_CONSOLE=sjis. Shift_JIS is converted by iconv on Linux and by the
// system's code page 932 on Windows.
#include "main/map_host.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "map/map_command.h"
#include "map/name_text.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <iconv.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace zonpel {

namespace {

#ifdef _WIN32

std::wstring Wide(UINT codePage, const char* text, size_t size) {
  if (size == 0) return {};
  int n = MultiByteToWideChar(codePage, 0, text, static_cast<int>(size), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text, static_cast<int>(size), wide.data(), n);
  return wide;
}

class HostCharset : public Charset {
 public:
  void FromShiftJis(const uint8_t* bytes, size_t size, std::string& out) override {
    std::wstring wide = Wide(932, reinterpret_cast<const char*>(bytes), size);
    for (size_t i = 0; i < wide.size(); ++i) {
      uint32_t c = wide[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
        c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00u);
      }
      AppendUtf8(c, out);
    }
  }
  bool ToShiftJis(std::string_view utf8, std::string& out) override {
    std::wstring wide = Wide(CP_UTF8, utf8.data(), utf8.size());
    if (wide.empty()) return utf8.empty();
    BOOL lost = FALSE;
    int n = WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                "?", &lost);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), n, "?",
                        &lost);
    out += bytes;
    return !lost;
  }
};

#else

// One iconv conversion, started afresh for each text; a byte it cannot take becomes
// replacement and is stepped over.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Returns false when some bytes had no character.
  bool Convert(const char* text, size_t size, std::string& out, const char* replacement,
               bool skipUtf8Character) {
    bool all = true;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text);
    size_t left = size;
    char block[256];
    while (left > 0) {
      char* to = block;
      size_t room = sizeof block;
      size_t done = iconv(cd_, &in, &left, &to, &room);
      out.append(block, static_cast<size_t>(to - block));
      if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
      // A byte with no character: one replacement, and on past it (or past the whole
      // character of UTF-8 text).
      all = false;
      out += replacement;
      size_t step = 1;
      if (skipUtf8Character) {
        while (step < left && (static_cast<uint8_t>(in[step]) & 0xC0) == 0x80) ++step;
      }
      in += step;
      left -= step;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return all;
  }

 private:
  iconv_t cd_;
};

class HostCharset : public Charset {
 public:
  void FromShiftJis(const uint8_t* bytes, size_t size, std::string& out) override {
    if (!toUtf8_.Usable()) return ascii_.FromShiftJis(bytes, size, out);
    toUtf8_.Convert(reinterpret_cast<const char*>(bytes), size, out, "\xEF\xBF\xBD", false);
  }
  bool ToShiftJis(std::string_view utf8, std::string& out) override {
    if (!toShiftJis_.Usable()) return ascii_.ToShiftJis(utf8, out);
    return toShiftJis_.Convert(utf8.data(), utf8.size(), out, "?", true);
  }

 private:
  Converter toUtf8_{"UTF-8", "CP932"};
  Converter toShiftJis_{"CP932", "UTF-8"};
  AsciiCharset ascii_;
};

#endif

// Standard output and standard error for the commands' lines.
class StandardTextOut : public TextOut {
 public:
  StandardTextOut(Charset& charset) : charset_(charset) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#else
    terminal_ = isatty(1) == 1;
    struct winsize size;
    if (terminal_ && ioctl(1, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) columns_ = size.ws_col;
#endif
    const char* console = std::getenv("ZONPEL_CONSOLE");
    shiftJis_ = console != nullptr && std::strcmp(console, "sjis") == 0;
  }

  void Write(std::string_view utf8) override { Put(stdout, utf8); }
  void Error(const std::string& line) override {
    std::string text = "zonpel: " + line + "\n";
    Put(stderr, text);
    std::fflush(stderr);
  }
  bool Terminal() const override { return terminal_; }
  int Columns() const override { return columns_; }

  // Flushes standard output; false (with the reason said) when some of it did not go out.
  bool Finish() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::string why = std::strerror(errno);
    Error("standard output: " + why);
    return false;
  }

 private:
  void Put(FILE* stream, std::string_view utf8) {
    if (!shiftJis_) {
      std::fwrite(utf8.data(), 1, utf8.size(), stream);
      return;
    }
    std::string bytes;
    charset_.ToShiftJis(utf8, bytes);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
  }

  Charset& charset_;
  bool shiftJis_ = false;
  bool terminal_ = false;
  int columns_ = 80;
};

}  // namespace

int RunMapOnHost(RunState& run, int argc, char** argv) {
  HostCharset charset;
  StandardTextOut out(charset);
  int status = RunMapCommand(run.Dos, out, charset, argc, argv);
  if (!out.Finish()) status = status == 0 ? 1 : status;
  return status;
}

}  // namespace zonpel
