// The text of --map and --find goes out as zonpel's own, on the streams that the services
// give for it: UTF-8 with LF line ends in a UTF-8 or C/POSIX locale, Shift_JIS (by zonpel's
// own table, on every host) under ZONPEL_CONSOLE=sjis or a Shift_JIS locale, ASCII with the
// rest escaped otherwise; UTF-16 at a Windows console.
#include "main/map_host.h"

#include <string>

#include "map/map_command.h"
#include "map/name_text.h"
#include "text/own_text.h"

#ifndef _WIN32
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace zonpel {

namespace {

// Standard output and standard error for the commands' lines.
class StandardTextOut : public TextOut {
 public:
  StandardTextOut(DosServices& dos, Charset& charset)
      : out_(dos.OwnOutput()), errors_(dos.OwnErrors()), charset_(charset) {
#ifndef _WIN32
    terminal_ = isatty(1) == 1;
    struct winsize size;
    if (terminal_ && ioctl(1, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) columns_ = size.ws_col;
#endif
  }

  void Write(std::string_view utf8) override { Put(out_, utf8); }
  void Error(const std::string& line) override { Put(errors_, "zonpel: " + line + "\n"); }
  bool Terminal() const override { return terminal_; }
  int Columns() const override { return columns_; }

  // Whether some of standard output did not go out (its sink has said why).
  bool Failed() const { return out_.Sink != nullptr && out_.Sink->Failed(); }

 private:
  void Put(const OwnStream& to, std::string_view utf8) {
    if (to.Sink == nullptr) return;
    if (to.Encoding != OwnEncoding::ShiftJis) {
      WriteOwnText(to, utf8);
      return;
    }
    std::string bytes;
    charset_.ToShiftJis(utf8, bytes);
    to.Sink->Put(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }

  OwnStream out_;
  OwnStream errors_;
  Charset& charset_;
  bool terminal_ = false;
  int columns_ = 80;
};

}  // namespace

int RunMapOnHost(RunState& run, int argc, char** argv) {
  ShiftJisCharset charset;
  StandardTextOut out(run.Dos, charset);
  int status = RunMapCommand(run.Dos, out, charset, argc, argv);
  if (out.Failed() && status == 0) status = 1;
  return status;
}

}  // namespace zonpel
