// The words after --info or --raw: the drive, then for --raw the options of the option
// table that it takes, 32-bit hexadecimal, and the -F file.
#include "main/container_words.h"

#include <cstring>

#include "main/options.h"
#include "text/error_line.h"
#include "text/translate.h"

namespace zonpel {

bool ReadContainerRequest(DosServices& dos, int argc, char** argv, ContainerRequest& request) {
  const char* command = argv[1];
  request.Raw = std::strcmp(command, "--raw") == 0;
  const CommandSet self = request.Raw ? kRaw : kInfo;
  auto wrong = [&](const char* why, const char* word = nullptr, const char* after = "") {
    ErrorLine line(dos.OwnErrors());
    line.Path(command).Text(": ").Text(Tr(why));
    if (word != nullptr) line.Path(word).Text(Tr(after));
    line.Text(Tr(N_("; see zonpel --help"))).Send();
    return false;
  };
  if (argc < 3) return wrong(N_("a drive is expected (such as A:)"));
  const uint8_t drive = DriveIndexOf(argv[2]);
  request.Drive = drive < kNoDriveIndex ? drive : kNoDriveIndex;
  for (int i = 3; i < argc; ++i) {
    const char* w = argv[i];
    const OptionRow* row = w[0] == '-' ? FindOption(w, self) : nullptr;
    if (row == nullptr && !request.Raw) {
      return wrong(N_("nothing is expected after the drive, and "), w, N_(" follows it"));
    }
    if (row == nullptr) {
      const std::string options = OptionList(self, false);
      ErrorLine line(dos.OwnErrors());
      line.Path(command).Text(Tr(N_(": unknown option "))).Path(w).Text(" (");
      line.Text(options.c_str()).Text(Tr(N_(" are its options); see zonpel --help"))).Send();
      return false;
    }
    switch (row->Id) {
      case OptionId::First:
        request.First = ReadHex(w + 2, 8);
        break;
      case OptionId::Last:
        request.Last = ReadHex(w + 2, 8);
        request.HasLast = request.Last != 0;
        break;
      case OptionId::Count:
        request.Count = ReadHex(w + 2, 8);
        request.HasCount = request.Count != 0;
        break;
      case OptionId::File:
        if (w[2] == '\0') {
          return wrong(
              N_("-F takes the file's name right after it, as in -Fgame.hdm "
                 "(-F- for standard output)"));
        }
        request.File = w + 2;
        break;
      default:  // no row of another option names these commands
        break;
    }
  }
  if (request.Raw && request.File == nullptr) {
    return wrong(
        N_("the plain image's file is expected, as in -Fgame.hdm (-F- for standard "
           "output)"));
  }
  return true;
}

int RunContainerWords(RunState& run, int argc, char** argv) {
  ContainerRequest request;
  if (!ReadContainerRequest(run.Dos, argc, argv, request)) return 2;
  return RunContainerCommand(run.Dos, request);
}

}  // namespace zonpel
