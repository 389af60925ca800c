// --view's words: the drive, one PATH (every word after "--" is one), -B (32-bit) and the
// character mode; then the view at the terminal of the host zonpel is built for.
#include "main/view_words.h"

#include <string>

#include "console/terminal.h"
#include "main/options.h"
#include "text/own_text.h"
#include "text/translate.h"
#include "text/worded.h"
#include "volume/name_text.h"

namespace zonpel {

bool ReadViewRequest(DosServices& dos, int argc, char** argv, ViewRequest& request) {
  // Returns false so that one return statement both reports and fails; inside the visitor below,
  // the same false also stops the reading.
  auto wrong = [&](const std::string& line) {
    WriteOwnText(dos.OwnErrors(), "zonpel: " + line + "\n");
    return false;
  };
  if (argc < 3)
    return wrong(Worded(N_("--view: a drive is expected (such as A:); see zonpel --help")));
  const uint8_t drive = DriveIndexOf(argv[2]);
  // DriveIndexOf gives an index for any character, so all values from kViewNoDrive up become that
  // one value.
  request.Drive = drive < kViewNoDrive ? drive : kViewNoDrive;
  bool said = false;  // the reading stopped at a second PATH
  RangeWords range;
  const int stop = ForEachCommandWord(argc, argv, kView, [&](const char* w, const OptionRow* row) {
    if (row == nullptr) {
      // Relies on the caller passing a request whose Path is still null; otherwise the first
      // operand would be refused as a second.
      if (request.Path != nullptr) {
        std::string shown;
        AppendEscaped(w, shown, true);
        said = true;
        return wrong(Worded(
            N_("--view: one PATH is expected, and {0} is a second; see zonpel --help"), {shown}));
      }
      // Points into argv, so argv must outlive the request.
      request.Path = w;
    } else if (TakeRangeWord(*row, w, range)) {
      // -B alone of the range is the view's
    } else if (row->Id == OptionId::Ascii) {
      // A later mode word replaces an earlier one: -0 -C leaves 'C'.
      request.Mode = '0';
    } else if (row->Id == OptionId::ShiftJis) {
      request.Mode = '1';
    } else if (row->Id == OptionId::Jis) {
      request.Mode = '2';
    } else if (row->Id == OptionId::Chars) {
      request.Mode = 'C';
    }
    return true;
  });
  // The second PATH also gives a stop other than 0, so without this return it would be reported
  // again as an unknown option.
  if (said) return false;
  if (stop != 0) {
    std::string shown;
    AppendEscaped(argv[stop], shown, true);
    return wrong(Worded(N_("--view: unknown option {0} ({1} are its options); see zonpel --help"),
                        {shown, OptionList(kView, false)}));
  }
  // Copied only once every word has been accepted, so a refused command line leaves First and
  // HasFirst as they were.
  if (range.HasFirst) {
    request.First = range.First;
    request.HasFirst = true;
  }
  return true;
}

int RunViewWords(RunState& run, int argc, char** argv) {
  ViewRequest request;
  // The words are read before the terminal is asked for, so a wrong word is reported even on a
  // host without one. Both failures give exit status 2.
  if (!ReadViewRequest(run.Dos, argc, argv, request)) return 2;
  Terminal* terminal = run.Dos.ScreenTerminal();
  if (terminal == nullptr) {
    WriteOwnText(run.Dos.OwnErrors(),
                 "zonpel: " + Worded(N_("--view has no terminal on this host")) + "\n");
    return 2;
  }
  // Encoding and the width of ambiguous characters are asked of the terminal, not taken from the
  // words; the request's Mode goes to RunView separately.
  ScreenEncoding encoding = terminal->TakesUtf8() ? ScreenEncoding::Utf8 : ScreenEncoding::ShiftJis;
  AmbiguousWidth ambiguous =
      terminal->AmbiguousWide() ? AmbiguousWidth::Wide : AmbiguousWidth::Narrow;
  return RunView(run.Dos, *terminal, request, encoding, ambiguous);
}

}  // namespace zonpel
