// zonpel's entry: the drive word and the option words into the DumpSettings, the -F
// file opened before anything else is checked, the usage, the drive index, then the pass.
//
//   zonpel A: -P -B10 -L4 -FOUT.TXT
//
// Word 1 is always the drive; an option word is read by its second character only, and a
// value starts at its third (no blank between letter and value). Later words win.
#include "main/command_line.h"

#include <cstddef>
#include <iterator>

#include "core/texts.h"
#include "dump/dump_pass.h"
#include "main/help.h"
#include "map/map_host.h"
#include "main/usage_hint.h"
#include "map/map_command.h"

namespace zonpel {

namespace {

// 出力ファイルが作れません｡\n
constexpr char kCannotCreateFile[] =
    "\x8F\x6F\x97\xCD\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8D\xEC\x82\xEA\x82\xDC\x82\xB9"
    "\x82\xF1\xA1\n";

}  // namespace

// The minus sign before each option is 0x81 0x7C; "16" and "File" are plain ASCII, everything
// else fullwidth.
const char* const kUsageLines[] = {
    // \n  ＺＯＮＰＥＬ ドライブ名 [オプション]\n\n\tオプション\n
    "\n  \x82\x79\x82\x6E\x82\x6D\x82\x6F\x82\x64\x82\x6B \x83\x68\x83\x89\x83\x43\x83\x75\x96"
    "\xBC [\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93]\n\n\t\x83\x49\x83\x76\x83\x56\x83\x87\x83"
    "\x93\n",
    // \t  −Ｐ      ・・・一画面ずつ表示\n
    "\t  \x81\x7C\x82\x6F      \x81\x45\x81\x45\x81\x45\x88\xEA\x89\xE6\x96\xCA\x82\xB8\x82"
    "\xC2\x95\x5C\x8E\xA6\n",
    // \t  −Ｂ16進数・・・開始セクタ番号\n
    "\t  \x81\x7C\x82\x61"
    "16\x90\x69\x90\x94\x81\x45\x81\x45\x81\x45\x8A\x4A\x8E\x6E\x83\x5A\x83\x4E\x83\x5E\x94\xD4"
    "\x8D\x86\n",
    // \t  −Ｅ16進数・・・終了セクタ番号\n
    "\t  \x81\x7C\x82\x64"
    "16\x90\x69\x90\x94\x81\x45\x81\x45\x81\x45\x8F\x49\x97\xB9\x83\x5A\x83\x4E\x83\x5E\x94\xD4"
    "\x8D\x86\n",
    // \t  −Ｌ16進数・・・表示セクタ数\n
    "\t  \x81\x7C\x82\x6B"
    "16\x90\x69\x90\x94\x81\x45\x81\x45\x81\x45\x95\x5C\x8E\xA6\x83\x5A\x83\x4E\x83\x5E\x90\x94"
    "\n",
    // \t  −Ｃ      ・・・文字のみ表示\n
    "\t  \x81\x7C\x82\x62      \x81\x45\x81\x45\x81\x45\x95\xB6\x8E\x9A\x82\xCC\x82\xDD\x95"
    "\x5C\x8E\xA6\n",
    // \t  −０      ・・・アスキ−文字表示\n
    "\t  \x81\x7C\x82\x4F      \x81\x45\x81\x45\x81\x45\x83\x41\x83\x58\x83\x4C\x81\x7C\x95"
    "\xB6\x8E\x9A\x95\x5C\x8E\xA6\n",
    // \t  −１      ・・・シフトＪＩＳコードで表示\n
    "\t  \x81\x7C\x82\x50      \x81\x45\x81\x45\x81\x45\x83\x56\x83\x74\x83\x67\x82\x69\x82"
    "\x68\x82\x72\x83\x52\x81\x5B\x83\x68\x82\xC5\x95\x5C\x8E\xA6\n",
    // \t  −２      ・・・ＪＩＳコードで表示\n
    "\t  \x81\x7C\x82\x51      \x81\x45\x81\x45\x81\x45\x82\x69\x82\x68\x82\x72\x83\x52\x81"
    "\x5B\x83\x68\x82\xC5\x95\x5C\x8E\xA6\n",
    // \t  −ＦFile名・・・ファイルに出力\n
    "\t  \x81\x7C\x82\x65"
    "File\x96\xBC\x81\x45\x81\x45\x81\x45\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x8F\x6F\x97"
    "\xCD\n",
    // \t  −Ｄ      ・・・ディスク状況表示\n
    "\t  \x81\x7C\x82\x63      \x81\x45\x81\x45\x81\x45\x83\x66\x83\x42\x83\x58\x83\x4E\x8F"
    "\xF3\x8B\xB5\x95\x5C\x8E\xA6\n",
    // \t  −Ｇ      ・・・強引にダンプ表示\n
    "\t  \x81\x7C\x82\x66      \x81\x45\x81\x45\x81\x45\x8B\xAD\x88\xF8\x82\xC9\x83\x5F\x83"
    "\x93\x83\x76\x95\x5C\x8E\xA6\n",
};
static_assert(std::size(kUsageLines) == kUsageLineCount);

namespace {

// The value of one hexadecimal digit; any other character stands for 0.
uint16_t HexDigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return static_cast<uint16_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint16_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<uint16_t>(c - 'a' + 10);
  return 0;
}

}  // namespace

uint16_t ParseHexValue(const char* word) {
  uint16_t value = 0;
  // The value starts at the third character; a shorter word has none (and an empty word
  // has no second character to step over).
  if (word[0] == '\0' || word[1] == '\0') return value;
  for (size_t i = 2; i < 6 && word[i] != '\0'; ++i) {
    value = static_cast<uint16_t>(value * 16 + HexDigitValue(static_cast<uint8_t>(word[i])));
  }
  return value;
}

uint8_t DriveIndexOf(const char* driveWord) {
  uint8_t index = static_cast<uint8_t>(static_cast<uint8_t>(driveWord[0]) - 0x41);
  // Small letters land 0x20 higher. The bound is 26, not 25, so '[' stays 26.
  if (index > 0x1A) index = static_cast<uint8_t>(index - 0x20);
  return index;
}

bool ApplyOptionWord(DumpSettings& settings, const char* word, const char* driveWord) {
  // An empty word (possible on this platform's command lines) has no second character.
  if (word[0] == '\0') return false;
  switch (static_cast<uint8_t>(word[1])) {
    case 'P':
    case 'p':
      settings.PageMode = 1;
      return true;
    case 'B':
    case 'b':
      settings.FirstSector = ParseHexValue(word);
      return true;
    case 'E':
    case 'e':
      settings.LastSector = ParseHexValue(word);
      return true;
    case 'L':
    case 'l':
      settings.SectorCount = ParseHexValue(word);
      return true;
    case 'C':
    case 'c':
      settings.CellWidth = 4;
      return true;
    case '0':
    case 'O':
    case 'o':
      settings.Code = CharCode::Ascii;
      return true;
    case '1':
      settings.Code = CharCode::ShiftJis;
      return true;
    case '2':
      settings.Code = CharCode::Jis;
      return true;
    case 'F':
    case 'f':
      if (word[2] != '\0') {
        settings.OutputFileName = word + 2;  // the name stays in the argument vector
      } else {
        settings.DefaultFileName[0] = driveWord[0];  // as typed, no change of case
        settings.OutputFileName = settings.DefaultFileName;
      }
      return true;
    case 'D':
    case 'd':
      settings.StatusMode = 1;
      return true;
    case 'G':
    case 'g':
      settings.ForcedMode = 1;
      return true;
    default:  // also the end of a one-character word
      return false;
  }
}

void PrintUsage(RunState& run) {
  TextStream& out = run.Dos.Console();
  out.Write(kBanner);
  for (const char* line : kUsageLines) out.Write(line);
}

int ZonpelMain(RunState& run, int argc, char** argv) {
  // --help and --version count only as the whole first word; any other is the drive word.
  if (argc >= 2 && IsInfoWord(argv[1])) return PrintInfo(run, argv[1]);
  // So do --map and --find, which write zonpel's own text rather than a dump.
  if (argc >= 2 && IsMapCommand(argv[1])) return RunMapOnHost(run, argc, argv);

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
  settings.DriveIndex = DriveIndexOf(argv[1]);
  return RunDumpPass(run);
}

}  // namespace zonpel
