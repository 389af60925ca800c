// zonpel's entry: the drive word and the option words into the DumpSettings, the -F
// file opened before anything else is checked, the usage, the drive index, then the pass.
//
//   zonpel A: -P -B10 -L4 -FOUT.TXT
//
// Word 1 is always the drive; an option word is read by its second character only, and a
// value starts at its third (no blank between letter and value). Later words win.
#include "main/command_line.h"

#include "core/texts.h"
#include "dump/dump_pass.h"
#include "main/commands.h"
#include "main/help.h"
#include "main/usage_hint.h"

namespace zonpel {

namespace {

// 出力ファイルが作れません｡\n
constexpr char kCannotCreateFile[] =
    "\x8F\x6F\x97\xCD\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8D\xEC\x82\xEA\x82\xDC\x82\xB9"
    "\x82\xF1\xA1\n";

}  // namespace

bool ApplyOptionWord(DumpSettings& settings, const char* word, const char* driveWord) {
  const OptionRow* row = FindOption(word, kDump);
  if (row == nullptr) return false;  // also the end of a one-character word
  switch (row->Id) {
    case OptionId::Page:
      settings.PageMode = 1;
      break;
    case OptionId::First:
      settings.FirstSector = ParseHexValue(word);
      break;
    case OptionId::Last:
      settings.LastSector = ParseHexValue(word);
      break;
    case OptionId::Count:
      settings.SectorCount = ParseHexValue(word);
      break;
    case OptionId::Chars:
      settings.CellWidth = 4;
      break;
    case OptionId::Ascii:
      settings.Code = CharCode::Ascii;
      break;
    case OptionId::ShiftJis:
      settings.Code = CharCode::ShiftJis;
      break;
    case OptionId::Jis:
      settings.Code = CharCode::Jis;
      break;
    case OptionId::File:
      if (word[2] != '\0') {
        settings.OutputFileName = word + 2;  // the name stays in the argument vector
      } else {
        settings.DefaultFileName[0] = driveWord[0];  // as typed, no change of case
        settings.OutputFileName = settings.DefaultFileName;
      }
      break;
    case OptionId::Status:
      settings.StatusMode = 1;
      break;
    case OptionId::Forced:
      settings.ForcedMode = 1;
      break;
    default:  // an option of other commands only
      return false;
  }
  return true;
}

void PrintUsage(RunState& run) {
  TextStream& out = run.Dos.Console();
  out.Write(kBanner);
  out.Write(kUsageHeading);
  for (const OptionRow& row : kOptions) {
    if (row.Usage != nullptr) out.Write(row.Usage);
  }
}

int ZonpelMain(RunState& run, int argc, char** argv) {
  // --help and --version count only as the whole first word; any other is the drive word.
  if (argc >= 2 && IsInfoWord(argv[1])) return PrintInfo(run, argv[1]);
  // So do the commands' words (--map, --find...), which write zonpel's own text, no dump.
  if (argc >= 2) {
    if (const CommandRow* command = FindCommand(argv[1])) return command->Run(run, argc, argv);
  }

  DumpSettings& settings = run.Settings;
  settings = DumpSettings{};
  settings.DumpOutput = &run.Dos.Console();

  // Every word is applied, also after an unknown one, so a -F later on still opens its file.
  bool valid = true;
  for (int i = 2; i < argc; ++i) {
    if (!ApplyOptionWord(settings, argv[i], argv[1])) valid = false;
  }

  // The file comes first: it is created (or emptied) even when the usage follows.
  if (settings.OutputFileName[0] != '\0') {
    TextStream* file = run.Dos.OpenOutputFile(settings.OutputFileName);
    if (file == nullptr) {
      run.Dos.Console().Write(kCannotCreateFile);
      return 1;
    }
    settings.DumpOutput = file;
  }

  if (argc < 2 || !valid) {
    HintUsage(run, argc, argv);
    PrintUsage(run);
    return 1;
  }

  run.DriveWordExplained = HintFirstWord(run, argc, argv);
  HintCurrentDrive(run, argc, argv);
  HintValueApart(run, argc, argv);
  settings.DriveIndex = DriveIndexOf(argv[1]);
  return RunDumpPass(run);
}

}  // namespace zonpel
