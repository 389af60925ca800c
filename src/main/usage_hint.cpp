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

// Tests the ASCII ranges alone, so no locale changes the result and a byte of a multibyte
// character is no letter.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The match is exact, case included, which is why the lists below give both cases of a letter
// where both count.
bool IsOneOf(const char* word, std::initializer_list<const char*> words) {
  for (const char* w : words) {
    if (std::strcmp(word, w) == 0) return true;
  }
  return false;
}

// Only the whole word counts: -help is in the list, but -helpme is not and goes on to the later
// tests of HintFirstWord.
bool AsksForHelp(const char* word) {
  return IsOneOf(word, {"-h", "-H", "-?", "/?", "/h", "/H", "-help", "/help", "--h"});
}

bool AsksForVersion(const char* word) { return IsOneOf(word, {"-V", "-v", "-version", "--v"}); }

// An option word whose value goes right after its letter, given alone.
bool IsValueLetterAlone(const char* word) {
  // The tests go from left to right so that nothing past the terminating zero is read. Only a word
  // of exactly two characters gets through: -B does, while -B1 already carries its value.
  if (word[0] == '\0' || word[1] == '\0' || word[2] != '\0') return false;
  const OptionRow* row = FindOption(word, kDump);
  return row != nullptr && row->Value != ValueKind::None;
}

// A word that starts with a letter names the drive of that letter, which zonpel dumps: says
// so.
void SayLetterDrive(ErrorLine& line, const char* word) {
  // Leaves line as it was for any other word, so the caller's aside gains no text and its message
  // reads on without a gap.
  if (!IsLetter(word[0])) return;
  // Clearing bit 0x20 makes a small letter a capital and leaves a capital alone: 'b' is 0x62 and
  // becomes 0x42, 'B'. This holds for letters only, hence the test before it.
  const char drive[3] = {static_cast<char>(word[0] & ~0x20), ':', '\0'};
  line.Say(N_(" (the word names drive {0} by its first letter)"), {Arg::Own(drive)});
}

#ifndef _WIN32
// Whether a POSIX shell takes word as it is, with nothing to quote.
bool IsShellSafe(const char* word) {
  // The loop ends before the terminating zero, which strchr would otherwise find in the list.
  // Bytes of multibyte characters are not in the list, so such names get quoted.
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
  // For it's.img the output is a quote, it, then '\'' (close, an escaped quote, open again), s.img
  // and the last quote: 'it'\''s.img'.
  std::string piece;  // the bytes up to the next quote, shown as a path is
  for (const char* p = word;; ++p) {
    if (*p != '\0' && *p != '\'') {
      piece += *p;
      continue;
    }
    line.Path(piece.c_str());
    piece.clear();
    // The end is tested after the piece has gone out, so that the last piece is written too, but
    // with no escaped quote after it.
    if (*p == '\0') break;
    line.Text("'\\''");
  }
  line.Text("'");
}
#endif

}  // namespace

// Each character is looked at only once the one before it is known not to end the word. A:\X fails
// at its fourth character, so a path on a drive is no drive word.
bool IsDriveForm(const char* word) {
  if (!IsLetter(word[0])) return false;
  if (word[1] == '\0') return true;
  if (word[1] != ':') return false;
  return word[2] == '\0' || ((word[2] == '\\' || word[2] == '/') && word[3] == '\0');
}

// The order of the tests decides the message. Help and version words come before the file system
// is asked, and files and directories before the letter test, since disk.img would otherwise pass
// as drive D.
bool HintFirstWord(RunState& run, int argc, char** argv) {
  if (argc < 2) return false;
  const char* first = argv[1];
  // A grave accent is the letter before A: the word names the current drive (HintCurrentDrive).
  if (IsDriveForm(first) || first[0] == '`') return false;
  ErrorLine line(run.Dos.OwnErrors());
  const Arg word = Arg::Shown(first);
  if (AsksForHelp(first)) {
    line.Say(N_("{0} is not a drive; for help: zonpel --help"), {word});
  } else if (AsksForVersion(first)) {
    line.Say(N_("{0} is not a drive; for the version: zonpel --version"), {word});
  } else if (run.Dos.NamesFile(first)) {
    ErrorLine letter = line.Blank();
    SayLetterDrive(letter, first);
    // Built apart from the message because it goes into its middle, as {1}.
    const std::string aside(letter.View());
    // How a variable is set for one command where zonpel runs.
#ifdef _WIN32
    line.Say(N_("{0} is a file, not a drive{1}; name the file in ZONPEL_DRIVE_A: set "
                "\"ZONPEL_DRIVE_A={0}\" (cmd) or $env:ZONPEL_DRIVE_A = \"{0}\" (PowerShell), "
                "then zonpel A:"),
             {word, Arg::Own(aside.c_str())});
#else
    ErrorLine quoted = line.Blank();
    ShellWord(quoted, first);
    // The name appears twice: {0} as a name to read, {2} as a word that can be pasted into a
    // shell.
    const std::string shell(quoted.View());
    line.Say(N_("{0} is a file, not a drive{1}; name the file in ZONPEL_DRIVE_A: "
                "ZONPEL_DRIVE_A={2} zonpel A:"),
             {word, Arg::Own(aside.c_str()), Arg::Own(shell.c_str())});
#endif
  } else if (run.Dos.NamesDirectory(first)) {
    ErrorLine letter = line.Blank();
    SayLetterDrive(letter, first);
    const std::string aside(letter.View());
    line.Say(N_("{0} is a directory, neither a drive nor a disk image{1}: expected a drive "
                "letter, as in zonpel A:, with ZONPEL_DRIVE_A naming an image file; see zonpel "
                "--help"),
             {word, Arg::Own(aside.c_str())});
  } else if (!IsLetter(first[0])) {
    // Looks for the first later word that is a drive, to show the two in the right order: for
    // zonpel -D A: the hint is zonpel A: -D.
    const char* drive = nullptr;
    for (int i = 2; i < argc && drive == nullptr; ++i) {
      if (IsDriveForm(argv[i])) drive = argv[i];
    }
    if (first[0] == '\0') {
      // There is no word to move after the drive.
      line.Say(
          N_("an empty word is not a drive: expected a drive letter, as in zonpel A:; see "
             "zonpel --help"));
    } else if (drive != nullptr) {
      line.Say(N_("{0} is not a drive; the drive comes first, as in zonpel {1} {0}; see zonpel "
                  "--help"),
               {word, Arg::Shown(drive)});
    } else {
      line.Say(N_("{0} is not a drive: expected a drive letter, as in zonpel A:; see zonpel "
                  "--help"),
               {word});
    }
  } else {
    return false;  // a letter: the drive that the word names by its first character
  }
  line.Send();
  return true;
}

// Writes one line at most, about the first word that fails, and nothing when every word is an
// option.
void HintUsage(RunState& run, int argc, char** argv) {
  ErrorLine line(run.Dos.OwnErrors());
  if (argc < 2) {
    line.Say(N_("no drive given: expected a drive letter, as in zonpel A:; see zonpel --help"))
        .Send();
    return;
  }
  if (HintFirstWord(run, argc, argv)) return;
  for (int i = 2; i < argc; ++i) {
    // ApplyOptionWord is called only for its answer; the throwaway settings keep the run's own
    // untouched, and a new set for each word keeps the words from adding up.
    DumpSettings scratch;
    if (ApplyOptionWord(scratch, argv[i], argv[1])) continue;
    const char* word = argv[i];
    const Arg shown = Arg::Shown(word);
    if (word[0] == '\0') {
      const std::string list = OptionList(kDump, true);
      line.Say(N_("an empty word is not an option: expected {0}; see zonpel --help"),
               {Arg::Shown(list.c_str())});
    } else if (IsValueLetterAlone(argv[i - 1])) {
      // The row cannot be null here, as IsValueLetterAlone has just found it for the same word.
      // With -L 2 the message joins the two words again, as -L2.
      const bool name = FindOption(argv[i - 1], kDump)->Value == ValueKind::Name;
      line.Say(name ? N_("{0} is not an option: a file name goes right after its letter, as in "
                         "{1}{0}; see zonpel --help")
                    : N_("{0} is not an option: a value goes right after its letter, as in "
                         "{1}{0}; see zonpel --help"),
               {shown, Arg::Shown(argv[i - 1])});
    } else if (IsOneOf(word, {"--help", "--version"})) {
      line.Say(N_("{0} is not an option: it counts only as the first word, as in zonpel {0}; see "
                  "zonpel --help"),
               {shown});
    } else if (FindCommand(word) != nullptr) {
      // Must come before the test for two hyphens, which would catch a command such as --map and
      // give only the general advice.
      line.Say(N_("{0} is not an option: it comes first, before the drive, as in zonpel {0} {1}; "
                  "see zonpel --help"),
               {shown, Arg::Shown(argv[1])});
    } else if (word[0] == '-' && word[1] == '-') {
      line.Say(N_("{0} is not an option: an option is one letter after - or /, its value right "
                  "after it, as in -L2; see zonpel --help"),
               {shown});
    } else {
      const std::string list = OptionList(kDump, true);
      line.Say(N_("{0} is not an option: expected {1}; see zonpel --help"),
               {shown, Arg::Shown(list.c_str())});
    }
    line.Send();
    return;
  }
}

void HintCurrentDrive(RunState& run, int argc, char** argv) {
  if (argc < 2 || argv[1][0] != '`' || run.Settings.StatusMode) return;
  ErrorLine line(run.Dos.OwnErrors());
  // The grave accent is 0x60; folded as a small letter it is 0x40, one below 'A' (0x41), and -1 in
  // 8 bits is 255.
  line.Say(N_("{0} names the current drive only for its summary (-D): a dump reads drive index "
              "255, which does not exist, so nothing is dumped; see zonpel --help"),
           {Arg::Shown(argv[1])});
  line.Send();
}

// Starts at the fourth word: the options begin at argv[2], so a value apart from its letter is
// argv[3] at the earliest. Unlike HintUsage it does not stop at the first find, but writes a line
// for each.
void HintValueApart(RunState& run, int argc, char** argv) {
  for (int i = 3; i < argc; ++i) {
    const char* word = argv[i];
    // A word that starts as an option is one the user meant as such.
    if (!IsValueLetterAlone(argv[i - 1]) || word[0] == '\0' || word[0] == '-' || word[0] == '/') {
      continue;
    }
    // The word is not empty here, so its second character can be read, if only as the terminating
    // zero. In -B 11 that character is 1, which names the option -1.
    const OptionRow* row = FindOption(word, kDump);
    if (row == nullptr) continue;
    // Spelled from the table's row, not from the word, so that 11 is shown as the option it was
    // taken for, -1.
    const char option[3] = {'-', row->Letter, '\0'};
    const bool name = FindOption(argv[i - 1], kDump)->Value == ValueKind::Name;
    ErrorLine line(run.Dos.OwnErrors());
    line.Say(name ? N_("{0} is read as the option {1}, not as the value of {2}: a file name goes "
                       "right after its letter, as in {2}{0}; see zonpel --help")
                  : N_("{0} is read as the option {1}, not as the value of {2}: a value goes "
                       "right after its letter, as in {2}{0}; see zonpel --help"),
             {Arg::Shown(word), Arg::Own(option), Arg::Shown(argv[i - 1])});
    line.Send();
  }
}

}  // namespace zonpel
