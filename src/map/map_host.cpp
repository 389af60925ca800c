// The text of --map and --find goes out as zonpel's own, on the streams that the services
// give for it: UTF-8 with LF line ends in a UTF-8 or C/POSIX locale, Shift_JIS (by zonpel's
// own table, on every host, a character that it lacks escaped as \xHH) under
// ZONPEL_CONSOLE=sjis or a Shift_JIS locale, ASCII with the rest escaped otherwise; UTF-16
// at a Windows console.
#include "map/map_host.h"

#include <cstring>
#include <string>

#include "map/map_command.h"
#include "text/own_text.h"
#include "volume/name_text.h"

namespace zonpel {

namespace {

class OwnTextOut : public TextOut {
 public:
  OwnTextOut(ConsoleServices& dos, bool colours)
      : out_(dos.OwnOutput()), err_(dos.OwnErrors()), colours_(colours) {
    // Colours only where the escapes reach the terminal as they are, not as \x1B.
    if (out_.Encoding != OwnEncoding::Ascii) columns_ = dos.TerminalColumns();
  }

  // The lines are gathered and written in pieces of at most kPiece bytes (but a longer
  // line): one write per line would cost a system call for each of tens of thousands.
  void Write(std::string_view text) override {
    if (pending_.size() + text.size() > kPiece) Flush();
    if (pending_.capacity() < kPiece) pending_.reserve(kPiece);
    pending_ += text;
  }
  void Flush() {
    if (pending_.empty()) return;
    // Shift_JIS comes as the stream's bytes already (a short name's as the disk has them).
    if (out_.Encoding == OwnEncoding::ShiftJis && out_.Sink != nullptr) {
      out_.Sink->Put(reinterpret_cast<const uint8_t*>(pending_.data()), pending_.size());
    } else {
      WriteOwnText(out_, pending_);
    }
    pending_.clear();
  }
  void Error(const std::string& line) override { WriteOwnText(err_, "zonpel: " + line + "\n"); }
  bool Colours() const override { return columns_ > 0 && colours_; }
  int Columns() const override { return columns_ > 0 ? columns_ : 80; }
  bool ShiftJis(bool errors) const override {
    return (errors ? err_ : out_).Encoding == OwnEncoding::ShiftJis;
  }

  // Whether some of standard output did not go out (its sink has said why).
  bool Failed() const { return out_.Sink != nullptr && out_.Sink->Failed(); }

 private:
  static constexpr size_t kPiece = 16 * 1024;
  OwnStream out_, err_;
  std::string pending_;
  int columns_ = 0;
  bool colours_;
};

}  // namespace

bool ColoursAllowed(const char* noColor, const char* term) {
  return noColor == nullptr && (term == nullptr || std::strcmp(term, "dumb") != 0);
}

int RunMapOnHost(RunState& run, int argc, char** argv, MapRequestReader read, bool colours) {
  ShiftJisCharset charset;
  OwnTextOut out(run.Dos, colours);
  MapRequest request;
  int status = 2;  // a wrong command line
  if (read(out, argc, argv, request)) {
    status = RunMapCommand(run.Dos, out, charset, request);
  }
  out.Flush();
  if (out.Failed() && status == 0) status = 1;
  return status;
}

}  // namespace zonpel
