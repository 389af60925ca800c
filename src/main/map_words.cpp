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
#include "text/worded.h"
#include "volume/name_text.h"

namespace zonpel {

// Needs argc of at least 3, since argv[2] is read at once. Stops at the first later drive word, so
// at most one line is said, and none when there is no such word.
void HintDriveAfter(const std::function<void(const std::string&)>& say, int argc, char** argv,
                    const char* expected) {
  if (IsDriveForm(argv[2])) return;
  for (int i = 3; i < argc; ++i) {
    if (!IsDriveForm(argv[i])) continue;
    std::string word, drive;
    AppendEscaped(argv[2], word, true);
    AppendEscaped(argv[i], drive, true);
    // Only the first character counts: "TEXT" gives 19, drive T, while "1x" wraps round to 208,
    // which is no letter. The letter made from such an index is meaningless, and the second
    // message leaves {4} out.
    const uint8_t index = DriveIndexOf(argv[2]);
    const char letter[2] = {static_cast<char>('A' + index), '\0'};
    // The words are escaped already, for the map's stream.
    ErrorLine line = ErrorLine(OwnEncoding::Utf8).Blank();
    // Both messages share these arguments, which point into word, drive and letter. For --find
    // TEXT A: the example reads "zonpel --find A: TEXT".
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
    say(std::string(line.View()));
    return;
  }
}

// Expects a request whose Word is still null, as that marks the first PATH or TEXT. After false
// the request may be partly filled.
bool ReadMapRequest(TextOut& out, int argc, char** argv, MapRequest& request) {
  const char* command = argv[1];
  request.Find = std::strcmp(command, "--find") == 0;
  const CommandSet self = request.Find ? kFind : kMap;
  const char* expected = request.Find ? "TEXT" : "PATH";
  auto wrong = [&](const std::string& why) {
    out.Error(Worded(N_("{0}: {1}; see zonpel --help"), {command, why}));
    return false;
  };
  // Must come before the hint and the drive, which both read argv[2].
  if (argc < 3) return wrong(Tr(N_("a drive is expected (such as A:)")));
  // Reading goes on after the hint: --find TEXT A: still means drive T and the text "A:".
  HintDriveAfter([&out](const std::string& line) { out.Error(line); }, argc, argv, expected);
  const uint8_t drive = DriveIndexOf(argv[2]);
  request.Drive = drive < kDriveLetters ? drive : kDriveLetters;
  RangeWords range;
  std::string second;  // a second PATH or TEXT, escaped
  const int stop = ForEachCommandWord(argc, argv, self, [&](const char* w, const OptionRow* row) {
    if (row == nullptr) {
      if (request.Word != nullptr) {
        AppendEscaped(w, second, true);
        return false;
      }
      // Keeps the pointer, not a copy, so the words must outlive the request.
      request.Word = w;
    } else if (!TakeRangeWord(*row, w, range)) {
      // The table gives --picture to --map and the three codes to --find, so neither command can
      // set the other's field. With -1 -2 the later word wins.
      if (row->Id == OptionId::Picture) request.Picture = true;
      if (row->Id == OptionId::Ascii) request.Code = '0';
      if (row->Id == OptionId::ShiftJis) request.Code = '1';
      if (row->Id == OptionId::Jis) request.Code = '2';
    }
    return true;
  });
  // The first test catches a second word such as "-x" after "--"; the other catches an empty one,
  // whose escaped form may be empty too.
  if (!second.empty() || (stop != 0 && argv[stop][0] != '-')) {
    return wrong(Worded(request.Find ? N_("one TEXT is expected, and {0} is a second")
                                     : N_("one PATH is expected, and {0} is a second"),
                        {second}));
  }
  // A stop word left here begins with '-'. For --map the list reads "-B, -E, -L or --picture".
  if (stop != 0) {
    std::string shown;
    AppendEscaped(argv[stop], shown, true);
    return wrong(
        Worded(N_("unknown option {0} ({1} are its options)"), {shown, OptionList(self, false)}));
  }
  // -L0 and -E0 count as not given, since TakeRangeWord sets their flags for nonzero values; -B10
  // -L20 gives First 16 and Count 32.
  request.First = range.First;
  request.HasLast = range.HasLast;
  request.Last = range.Last;
  request.HasCount = range.HasCount;
  request.Count = range.Count;
  // --map goes on without a PATH.
  if (request.Find && (request.Word == nullptr || request.Word[0] == '\0')) {
    return wrong(Tr(N_("a TEXT to look for is expected after the drive")));
  }
  return true;
}

int RunMapWords(RunState& run, int argc, char** argv) {
  // The null test comes first because the settings are read through the pointer; without settings,
  // colours are allowed.
  return RunMapOnHost(run, argc, argv, ReadMapRequest,
                      run.Environment == nullptr ||
                          ColoursAllowed(run.Environment->NoColor, run.Environment->Term));
}

}  // namespace zonpel
