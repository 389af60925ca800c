// The text of --map and --find goes out as zonpel's own: UTF-8 with LF line ends, or
// Shift_JIS under ZONPEL_CONSOLE=sjis, by zonpel's own Shift_JIS table on every host.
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
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace zonpel {

namespace {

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
  ShiftJisCharset charset;
  StandardTextOut out(charset);
  int status = RunMapCommand(run.Dos, out, charset, argc, argv);
  if (!out.Finish()) status = status == 0 ? 1 : status;
  return status;
}

}  // namespace zonpel
