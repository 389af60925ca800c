// The words after --map or --find: the drive, one PATH or TEXT (every word after "--" is
// one), and the options of the option table that the command takes, 32-bit hexadecimal.
#include "main/map_words.h"

#include <cstring>
#include <string>

#include "main/options.h"
#include "main/usage_hint.h"
#include "map/map_host.h"
#include "text/error_line.h"
#include "text/translate.h"
#include "volume/name_text.h"

namespace zonpel {

namespace {

// Says so when the word in the drive's place is not a drive word and a later word is (zonpel
// --find TEXT A:); the words are read as ever.
void HintDriveAfter(TextOut& out, int argc, char** argv, const char* expected) {
  if (IsDriveForm(argv[2])) return;
  for (int i = 3; i < argc; ++i) {
    if (!IsDriveForm(argv[i])) continue;
    std::string word, drive;
    AppendEscaped(argv[2], word, true);
    AppendEscaped(argv[i], drive, true);
    const uint8_t index = DriveIndexOf(argv[2]);
    const char letter[2] = {static_cast<char>('A' + index), '\0'};
    // The words are escaped already, for the map's stream.
    ErrorLine line = ErrorLine(OwnEncoding::Utf8).Blank();
    const std::initializer_list<Arg> args = {Arg::Own(argv[1]), Arg::Own(word.c_str()),
                                             Arg::Own(expected), Arg::Own(drive.c_str()),
                                             Arg::Own(letter)};
    if (index < kDriveLetters) {
      line.Say(N_("{0}: {1} names drive {4}: by its first letter; the drive comes before the "
                  "{2}, as in zonpel {0} {3} {1}; see zonpel --help"),
               args);
    } else {
      line.Say(N_("{0}: {1} is not a drive; the drive comes before the {2}, as in zonpel {0} {3} "
                  "{1}; see zonpel --help"),
               args);
    }
    out.Error(std::string(line.View()));
    return;
  }
}

}  // namespace

bool ReadMapRequest(TextOut& out, int argc, char** argv, MapRequest& request) {
  const char* command = argv[1];
  request.Find = std::strcmp(command, "--find") == 0;
  const CommandSet self = request.Find ? kFind : kMap;
  const char* expected = request.Find ? "TEXT" : "PATH";
  auto wrong = [&](const std::string& why) {
    out.Error(std::string(command) + ": " + why + "; see zonpel --help");
    return false;
  };
  if (argc < 3) return wrong("a drive is expected (such as A:)");
  HintDriveAfter(out, argc, argv, expected);
  const uint8_t drive = DriveIndexOf(argv[2]);
  request.Drive = drive < kDriveLetters ? drive : kDriveLetters;
  bool words = false;  // after --, every word is PATH or TEXT
  for (int i = 3; i < argc; ++i) {
    const char* w = argv[i];
    if (!words && std::strcmp(w, "--") == 0) {
      words = true;
      continue;
    }
    if (words || w[0] != '-') {
      if (request.Word != nullptr) {
        std::string second;
        AppendEscaped(argv[i], second, true);
        return wrong(std::string("one ") + expected + " is expected, and " + second +
                     " is a second");
      }
      request.Word = w;
      continue;
    }
    const OptionRow* row = FindOption(w, self);
    // Here a letter with no value is the whole word.
    if (row == nullptr || (row->Value == ValueKind::None && row->Long == nullptr && w[2] != '\0')) {
      std::string shown;
      AppendEscaped(w, shown, true);
      return wrong("unknown option " + shown + " (" + OptionList(self, false) +
                   " are its options)");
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
      case OptionId::Ascii:
        request.Code = '0';
        break;
      case OptionId::ShiftJis:
        request.Code = '1';
        break;
      case OptionId::Jis:
        request.Code = '2';
        break;
      case OptionId::Picture:
        request.Picture = true;
        break;
      default:  // no row of another option names these commands
        break;
    }
  }
  if (request.Find && (request.Word == nullptr || request.Word[0] == '\0')) {
    return wrong("a TEXT to look for is expected after the drive");
  }
  return true;
}

int RunMapWords(RunState& run, int argc, char** argv) {
  return RunMapOnHost(run, argc, argv, ReadMapRequest,
                      run.Environment == nullptr ||
                          ColoursAllowed(run.Environment->NoColor, run.Environment->Term));
}

}  // namespace zonpel
