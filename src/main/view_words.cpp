// --view's words: the drive, one PATH (every word after "--" is one), -B (32-bit) and the
// character mode; then the view at the terminal of the host zonpel is built for.
#include "main/view_words.h"

#include <cstring>
#include <string>

#include "main/options.h"
#include "text/own_text.h"
#include "text/translate.h"

namespace zonpel {

bool ReadViewRequest(DosServices& dos, int argc, char** argv, ViewRequest& request) {
  auto wrong = [&](const std::string& why) {
    WriteOwnText(dos.OwnErrors(), "zonpel: --view: " + why + Tr(N_("; see zonpel --help")) + "\n");
    return false;
  };
  if (argc < 3) return wrong(Tr(N_("a drive is expected (such as A:)")));
  const uint8_t drive = DriveIndexOf(argv[2]);
  request.Drive = drive < kViewNoDrive ? drive : kViewNoDrive;
  bool words = false;
  for (int i = 3; i < argc; ++i) {
    const char* w = argv[i];
    if (!words && std::strcmp(w, "--") == 0) {
      words = true;
      continue;
    }
    if (words || w[0] != '-') {
      if (request.Path != nullptr) {
        return wrong(std::string(Tr(N_("one PATH is expected, and "))) + w +
                     Tr(N_(" is a second")));
      }
      request.Path = w;
      continue;
    }
    const OptionRow* row = FindOption(w, kView);
    if (row == nullptr || (row->Value == ValueKind::None && w[2] != '\0')) {
      return wrong(std::string(Tr(N_("unknown option "))) + w + " (" + OptionList(kView, false) +
                   Tr(N_(" are its options)")));
    }
    switch (row->Id) {
      case OptionId::First:
        request.First = ReadHex(w + 2, 8);
        request.HasFirst = true;
        break;
      case OptionId::Ascii:
        request.Mode = '0';
        break;
      case OptionId::ShiftJis:
        request.Mode = '1';
        break;
      case OptionId::Jis:
        request.Mode = '2';
        break;
      case OptionId::Chars:
        request.Mode = 'C';
        break;
      default:
        break;
    }
  }
  return true;
}

int RunViewWords(RunState& run, int argc, char** argv) {
  ViewRequest request;
  if (!ReadViewRequest(run.Dos, argc, argv, request)) return 2;
  Terminal* terminal = run.Dos.ScreenTerminal();
  if (terminal == nullptr) {
    WriteOwnText(run.Dos.OwnErrors(),
                 std::string("zonpel: ") + Tr(N_("--view has no terminal on this host")) + "\n");
    return 2;
  }
  ScreenEncoding encoding = terminal->TakesUtf8() ? ScreenEncoding::Utf8 : ScreenEncoding::ShiftJis;
  AmbiguousWidth ambiguous = terminal->AmbiguousWide() ? AmbiguousWidth::Wide : AmbiguousWidth::Narrow;
  return RunView(run.Dos, *terminal, request, encoding, ambiguous);
}

}  // namespace zonpel
