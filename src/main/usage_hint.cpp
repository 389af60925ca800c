// The hints on standard error: the wrong word, what was expected, where to read more.
#include "main/usage_hint.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "main/command_line.h"
#include "main/commands.h"
#include "main/options.h"
#include "text/error_line.h"
#include "text/translate.h"

namespace zonpel {

namespace {

constexpr char kSeeHelp[] = "; see zonpel --help";

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsOneOf(const char* word, std::initializer_list<const char*> words) {
  for (const char* w : words) {
    if (std::strcmp(word, w) == 0) return true;
  }
  return false;
}

bool AsksForHelp(const char* word) {
  return IsOneOf(word, {"-h", "-H", "-?", "/?", "/h", "/H", "-help", "/help", "--h"});
}

bool AsksForVersion(const char* word) { return IsOneOf(word, {"-V", "-v", "-version", "--v"}); }

// An option word whose value goes right after its letter, given alone.
bool IsValueLetterAlone(const char* word) {
  if (word[0] == '\0' || word[1] == '\0' || word[2] != '\0') return false;
  const OptionRow* row = FindOption(word, kDump);
  return row != nullptr && row->Value != ValueKind::None;
}

// A word that starts with a letter names the drive of that letter, which zonpel dumps: says
// so.
void SayLetterDrive(ErrorLine& line, const char* word) {
  if (!IsLetter(word[0])) return;
  const char drive[3] = {static_cast<char>(word[0] & ~0x20), ':', '\0'};
  line.Text(" (the word names drive ").Text(drive).Text(" by its first letter)");
}

#ifndef _WIN32
// Whether a POSIX shell takes word as it is, with nothing to quote.
bool IsShellSafe(const char* word) {
  for (const char* p = word; *p != '\0'; ++p) {
    if (!IsLetter(*p) && !(*p >= '0' && *p <= '9') && std::strchr("._/+-:@,=%", *p) == nullptr) {
      return false;
    }
  }
  return true;
}

// word as a POSIX shell takes it back: as it is, or in single quotes ('\'' for a quote).
void ShellWord(ErrorLine& line, const char* word) {
  if (IsShellSafe(word)) {
    line.Path(word);
    return;
  }
  line.Text("'");
  std::string piece;  // the bytes up to the next quote, shown as a path is
  for (const char* p = word;; ++p) {
    if (*p != '\0' && *p != '\'') {
      piece += *p;
      continue;
    }
    line.Path(piece.c_str());
    piece.clear();
    if (*p == '\0') break;
    line.Text("'\\''");
  }
  line.Text("'");
}
#endif

}  // namespace

bool IsDriveForm(const char* word) {
  if (!IsLetter(word[0])) return false;
  if (word[1] == '\0') return true;
  if (word[1] != ':') return false;
  return word[2] == '\0' || ((word[2] == '\\' || word[2] == '/') && word[3] == '\0');
}

bool HintFirstWord(RunState& run, int argc, char** argv) {
  if (argc < 2) return false;
  const char* first = argv[1];
  // A grave accent is the letter before A: the word names the current drive (HintCurrentDrive).
  if (IsDriveForm(first) || first[0] == '`') return false;
  ErrorLine line(run.Dos.OwnErrors());
  if (AsksForHelp(first) || AsksForVersion(first)) {
    line.Path(first).Text(" is not a drive; for ");
    line.Text(AsksForHelp(first) ? "help: zonpel --help" : "the version: zonpel --version");
  } else if (run.Dos.NamesFile(first)) {
    line.Path(first).Text(" is a file, not a drive");
    SayLetterDrive(line, first);
    // How a variable is set for one command where zonpel runs.
#ifdef _WIN32
    line.Text("; name the file in ZONPEL_DRIVE_A: set \"ZONPEL_DRIVE_A=").Path(first);
    line.Text("\" (cmd) or $env:ZONPEL_DRIVE_A = \"").Path(first);
    line.Text("\" (PowerShell), then zonpel A:");
#else
    line.Text("; name the file in ZONPEL_DRIVE_A: ZONPEL_DRIVE_A=");
    ShellWord(line, first);
    line.Text(" zonpel A:");
#endif
  } else if (run.Dos.NamesDirectory(first)) {
    line.Path(first).Text(" is a directory, neither a drive nor a disk image");
    SayLetterDrive(line, first);
    line.Text(": expected a drive letter, as in zonpel A:, with ZONPEL_DRIVE_A naming an image ");
    line.Text("file").Text(kSeeHelp);
  } else if (!IsLetter(first[0])) {
    const char* drive = nullptr;
    for (int i = 2; i < argc && drive == nullptr; ++i) {
      if (IsDriveForm(argv[i])) drive = argv[i];
    }
    if (first[0] == '\0') {
      line.Text("an empty word");
      drive = nullptr;  // there is no word to move after it
    } else {
      line.Path(first);
    }
    line.Text(" is not a drive");
    if (drive != nullptr) {
      line.Text("; the drive comes first, as in zonpel ").Path(drive).Text(" ").Path(first);
    } else {
      line.Text(": expected a drive letter, as in zonpel A:");
    }
    line.Text(kSeeHelp);
  } else {
    return false;  // a letter: the drive that the word names by its first character
  }
  line.Send();
  return true;
}

void HintUsage(RunState& run, int argc, char** argv) {
  ErrorLine line(run.Dos.OwnErrors());
  if (argc < 2) {
    line.Text("no drive given: expected a drive letter, as in zonpel A:").Text(kSeeHelp).Send();
    return;
  }
  if (HintFirstWord(run, argc, argv)) return;
  for (int i = 2; i < argc; ++i) {
    DumpSettings scratch;
    if (ApplyOptionWord(scratch, argv[i], argv[1])) continue;
    const char* word = argv[i];
    if (word[0] == '\0') {
      line.Text("an empty word is not an option");
    } else {
      line.Path(word).Text(" is not an option");
    }
    if (IsValueLetterAlone(argv[i - 1]) && word[0] != '\0') {
      line.Text(": ");
      const bool name = FindOption(argv[i - 1], kDump)->Value == ValueKind::Name;
      line.Text(name ? "a file name" : "a value");
      line.Text(" goes right after its letter, as in ").Path(argv[i - 1]).Path(word);
    } else if (IsOneOf(word, {"--help", "--version"})) {
      line.Text(": it counts only as the first word, as in zonpel ").Path(word);
    } else if (FindCommand(word) != nullptr) {
      line.Text(N_(": it comes first, before the drive, as in zonpel ")).Path(word);
      line.Text(" ").Path(argv[1]);
    } else if (word[0] == '-' && word[1] == '-') {
      line.Text(": an option is one letter after - or /, its value right after it, as in -L2");
    } else {
      line.Text(": expected ").Text(OptionList(kDump, true).c_str());
    }
    line.Text(kSeeHelp).Send();
    return;
  }
}

void HintCurrentDrive(RunState& run, int argc, char** argv) {
  if (argc < 2 || argv[1][0] != '`' || run.Settings.StatusMode) return;
  ErrorLine line(run.Dos.OwnErrors());
  line.Path(argv[1]).Text(
      N_(" names the current drive only for its summary (-D): a dump reads "
         "drive index 255, which does not exist, so nothing is dumped"));
  line.Text(kSeeHelp).Send();
}

void HintValueApart(RunState& run, int argc, char** argv) {
  for (int i = 3; i < argc; ++i) {
    const char* word = argv[i];
    // A word that starts as an option is one the user meant as such.
    if (!IsValueLetterAlone(argv[i - 1]) || word[0] == '\0' || word[0] == '-' || word[0] == '/') {
      continue;
    }
    const OptionRow* row = FindOption(word, kDump);
    if (row == nullptr) continue;
    const char option[3] = {'-', row->Letter, '\0'};
    const bool name = FindOption(argv[i - 1], kDump)->Value == ValueKind::Name;
    ErrorLine line(run.Dos.OwnErrors());
    line.Path(word).Text(N_(" is read as the option ")).Text(option);
    line.Text(N_(", not as the value of ")).Path(argv[i - 1]).Text(": ");
    line.Text(name ? N_("a file name") : N_("a value"));
    line.Text(N_(" goes right after its letter, as in ")).Path(argv[i - 1]).Path(word);
    line.Text(kSeeHelp).Send();
  }
}

}  // namespace zonpel
