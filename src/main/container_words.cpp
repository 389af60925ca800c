// The words after --info or --raw: the drive, then for --raw the options of the option
// table that it takes, 32-bit hexadecimal, and the -F file.
#include "main/container_words.h"

#include <cstring>
#include <string>

#include "main/options.h"
#include "text/error_line.h"
#include "text/translate.h"

namespace zonpel {

// Turns the words after --info or --raw into one ContainerRequest and runs the command only if
// they all hold up. RunContainerWords needs argv[1] to be present, and returns 2 without running
// anything when the reading fails. A failed reading may leave the request partly filled, so its
// fields count only after true.
bool ReadContainerRequest(DosServices& dos, int argc, char** argv, ContainerRequest& request) {
  const char* command = argv[1];
  request.Raw = std::strcmp(command, "--raw") == 0;
  const CommandSet self = request.Raw ? kRaw : kInfo;
  const std::string options = OptionList(self, false);
  // Returns false so that a caller can report and give up in one statement, also from inside the
  // visitor below.
  auto wrong = [&](const char* sentence, const char* word = "") {
    ErrorLine line(dos.OwnErrors());
    line.Say(sentence, {Arg::Shown(command), Arg::Shown(word), Arg::Shown(options.c_str())});
    line.Send();
    return false;
  };
  if (argc < 3) return wrong(N_("{0}: a drive is expected (such as A:); see zonpel --help"));
  const uint8_t drive = DriveIndexOf(argv[2]);
  request.Drive = drive < kNoDriveIndex ? drive : kNoDriveIndex;
  bool said = false;  // the reading stopped at a -F without its file
  RangeWords range;
  // Zero means that the walk went through; otherwise this is the index of the word that stopped
  // it.
  const int stop = ForEachCommandWord(
      argc, argv, self,
      [&](const char* w, const OptionRow* row) {
        // The row is dereferenced unchecked, which relies on Operands::None keeping words without
        // a row away from this visitor.
        if (TakeRangeWord(*row, w, range)) return true;
        if (row->Id == OptionId::File) {
          if (w[2] == '\0') {
            said = true;
            return wrong(
                N_("{0}: -F takes the file's name right after it, as in -Fgame.hdm "
                   "(-F- for standard output); see zonpel --help"));
          }
          // Points into argv, not a copy: "-Fgame.hdm" gives "game.hdm", and a later -F replaces
          // it.
          request.File = w + 2;
        }
        return true;  // no row of another option names these commands
      },
      Operands::None);
  // Must come before the tests of stop, or a bare -F would be reported twice.
  if (said) return false;
  if (stop != 0 && !request.Raw) {
    return wrong(
        N_("{0}: nothing is expected after the drive, and {1} follows it; see zonpel --help"),
        argv[stop]);
  }
  if (stop != 0) {
    return wrong(N_("{0}: unknown option {1} ({2} are its options); see zonpel --help"),
                 argv[stop]);
  }
  request.First = range.First;
  request.Last = range.Last;
  request.HasLast = range.HasLast;
  request.Count = range.Count;
  request.HasCount = range.HasCount;
  if (request.Raw && request.File == nullptr) {
    return wrong(
        N_("{0}: the plain image's file is expected, as in -Fgame.hdm (-F- for "
           "standard output); see zonpel --help"));
  }
  return true;
}

int RunContainerWords(RunState& run, int argc, char** argv) {
  ContainerRequest request;
  if (!ReadContainerRequest(run.Dos, argc, argv, request)) return 2;
  return RunContainerCommand(run.Dos, request);
}

}  // namespace zonpel
