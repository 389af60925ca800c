// Command lines that do not run as their user meant, through the real program: standard
// output keeps the usage or the refusal byte for byte, standard error says in one line what
// was wrong and what was expected, and the status is the same as ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"
#include "test_support.h"

namespace zonpel::testing {
namespace {

const std::string kSample = SourcePath("samples/floppy.img");
const std::string kSamples = SourcePath("samples");
const std::string kSeeHelp = "; see zonpel --help\n";
const std::string kDirectoryIsNoImage =
    " is a directory, neither a drive nor a disk image: expected a drive letter, as in zonpel "
    "A:, with ZONPEL_DRIVE_A naming an image file" +
    kSeeHelp;

struct HintCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> env;  // beside ZONPEL_DRIVE_A, the sample
  int status;
  const std::string* out;  // nullptr: the help or the version (looked at by help_test)
  std::string err;
};

TEST(UsageHint, EachCommandLineGetsItsUsageAndOneLineOfWhy) {
  const std::string& usage = kUsageBytes;
  const std::string& refused = kCannotDumpBytes;
  const HintCase cases[] = {
      {"no word",
       {},
       {},
       1,
       &usage,
       "zonpel: no drive given: expected a drive letter, as in zonpel A:" + kSeeHelp},
      {"-h", {"-h"}, {}, 1, &refused, "zonpel: -h is not a drive; for help: zonpel --help\n"},
      {"-?", {"-?"}, {}, 1, &refused, "zonpel: -? is not a drive; for help: zonpel --help\n"},
      {"/?", {"/?"}, {}, 1, &refused, "zonpel: /? is not a drive; for help: zonpel --help\n"},
      {"-help",
       {"-help"},
       {},
       1,
       &refused,
       "zonpel: -help is not a drive; for help: zonpel --help\n"},
      {"-V",
       {"-V"},
       {},
       1,
       &refused,
       "zonpel: -V is not a drive; for the version: zonpel --version\n"},
      {"--help", {"--help"}, {}, 0, nullptr, ""},
      {"--version", {"--version"}, {}, 0, nullptr, ""},
      {"an option before the drive",
       {"-L1", "A:"},
       {},
       1,
       &usage,
       "zonpel: -L1 is not a drive; the drive comes first, as in zonpel A: -L1" + kSeeHelp},
      {"an empty first word",
       {"", "A:"},
       {},
       1,
       &usage,
       "zonpel: an empty word is not a drive: expected a drive letter, as in zonpel A:" + kSeeHelp},
      {"an option and no drive",
       {"-L1"},
       {},
       1,
       &refused,
       "zonpel: -L1 is not a drive: expected a drive letter, as in zonpel A:" + kSeeHelp},
      {"a value as a word of its own",
       {"A:", "-L", "2"},
       {},
       1,
       &usage,
       "zonpel: 2 is not an option: a value goes right after its letter, as in -L2" + kSeeHelp},
      {"a file name as a word of its own",
       {"A:", "-F", "out.txt"},
       {},
       1,
       &usage,
       "zonpel: out.txt is not an option: a file name goes right after its letter, as in "
       "-Fout.txt" +
           kSeeHelp},
      {"--help after the drive",
       {"A:", "--help"},
       {},
       1,
       &usage,
       "zonpel: --help is not an option: it counts only as the first word, as in zonpel --help" +
           kSeeHelp},
      {"--map after the drive",
       {"A:", "--map"},
       {},
       1,
       &usage,
       "zonpel: --map is not an option: it comes first, before the drive, as in zonpel --map A:" +
           kSeeHelp},
      {"--find after the drive",
       {"a:", "-L1", "--find", "x"},
       {},
       1,
       &usage,
       "zonpel: --find is not an option: it comes first, before the drive, as in zonpel --find "
       "a:" +
           kSeeHelp},
      {"a long option",
       {"A:", "--length=2"},
       {},
       1,
       &usage,
       "zonpel: --length=2 is not an option: an option is one letter after - or /, its value "
       "right after it, as in -L2" +
           kSeeHelp},
      {"an unknown letter",
       {"A:", "-X"},
       {},
       1,
       &usage,
       "zonpel: -X is not an option: expected -P, -B, -E, -L, -C, -0, -O, -1, -2, -F, -D or -G" +
           kSeeHelp},
      {"an empty word",
       {"A:", ""},
       {},
       1,
       &usage,
       "zonpel: an empty word is not an option: expected -P, -B, -E, -L, -C, -0, -O, -1, -2, -F, "
       "-D or -G" +
           kSeeHelp},
      {"a word that would send controls",
       {"A:", "\x1B[2J"},
       {},
       1,
       &usage,
       "zonpel: \\x1B[2J is not an option: expected -P, -B, -E, -L, -C, -0, -O, -1, -2, -F, -D "
       "or -G" +
           kSeeHelp},
      {"a UTF-8 word in the C locale",
       {"A:", "\xC3\xA4"},
       {},
       1,
       &usage,
       "zonpel: \xC3\xA4 is not an option: expected -P, -B, -E, -L, -C, -0, -O, -1, -2, -F, -D "
       "or -G" +
           kSeeHelp},  // ä
      {"a UTF-8 word in a Latin-1 locale",
       {"A:", "\xC3\xA4"},
       {"LC_ALL=xx_ZONPEL.ISO-8859-1"},
       1,
       &usage,
       "zonpel: \\xC3\\xA4 is not an option: expected -P, -B, -E, -L, -C, -0, -O, -1, -2, -F, -D "
       "or -G" +
           kSeeHelp},
      {"an image given as the drive, whose drive is not set",
       {kSample},
       {},
       1,
       &refused,
       "zonpel: " + kSample +
           " is a file, not a drive; name the file in ZONPEL_DRIVE_A: ZONPEL_DRIVE_A=" + kSample +
           " zonpel A:\n"},
      {"a directory given as the drive",
       {kSamples},
       {},
       1,
       &refused,
       "zonpel: " + kSamples + kDirectoryIsNoImage},
      {"the working directory given as the drive",
       {"."},
       {},
       1,
       &refused,
       "zonpel: ." + kDirectoryIsNoImage},
      {"a directory given as the drive, and a word that is no option",
       {kSamples, "-X"},
       {},
       1,
       &usage,
       "zonpel: " + kSamples + kDirectoryIsNoImage},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    std::vector<std::string> env = c.env;
    env.push_back("ZONPEL_DRIVE_A=" + kSample);
    ProgramRun run = RunProgram(c.args, env, dir.Path());
    EXPECT_EQ(run.status, c.status);
    if (c.out != nullptr) {
      EXPECT_TRUE(run.out == *c.out) << run.out;
    }
    EXPECT_EQ(run.err, c.err);
  }
}

// Words that a user may not mean as zonpel reads them, but that run: the run is that of the
// words as zonpel reads them, byte for byte, and standard error says how they were read.
TEST(UsageHint, WordsThatRunAsEverAreExplainedBesideTheRun) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> same;  // the words as zonpel reads them, or none
    std::string err;
  };
  const Case cases[] = {
      {{"A:", "-B", "11", "-L1"},
       {"A:", "-B", "-1", "-L1"},
       "zonpel: 11 is read as the option -1, not as the value of -B: a value goes right after "
       "its letter, as in -B11" +
           kSeeHelp},
      {{"A:", "-B", "1D"},
       {"A:", "-D"},
       "zonpel: 1D is read as the option -D, not as the value of -B: a value goes right after "
       "its letter, as in -B1D" +
           kSeeHelp},
      {{"A:", "-L1", "/b", "1c", "-E", "02"},
       {"A:", "-L1", "-C", "-2"},
       "zonpel: 1c is read as the option -C, not as the value of /b: a value goes right after its "
       "letter, as in /b1c" +
           kSeeHelp +
           "zonpel: 02 is read as the option -2, not as the value of -E: a value goes right after "
           "its letter, as in -E02" +
           kSeeHelp},
      {{"A:", "-F", "1d"},
       {"A:", "-F", "-D"},
       "zonpel: 1d is read as the option -D, not as the value of -F: a file name goes right "
       "after its letter, as in -F1d" +
           kSeeHelp},
      // Options given after a letter alone are meant as options.
      {{"A:", "-B", "-L1"}, {"A:", "-L1"}, ""},
      {{"A:", "-B", "/L1"}, {"A:", "-L1"}, ""},
      // The grave accent, the letter before A, names the current drive for the summary (which
      // names it by that character, so it is not A:'s); its dump stays empty.
      {{"`", "-D"}, {}, ""},
      {{"`:", "-d"}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    ScratchDirectory dir, same;
    const std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + kSample};
    ProgramRun run = RunProgram(c.args, env, dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.out.empty());
    EXPECT_EQ(run.err, c.err);
    if (c.same.empty()) continue;
    ProgramRun read = RunProgram(c.same, env, same.Path());
    EXPECT_EQ(run.status, read.status);
    EXPECT_TRUE(run.out == read.out);
    EXPECT_EQ(read.err, "");
    if (c.args[2] == "-F") {
      EXPECT_TRUE(ReadWholeFile(dir.File("A_DRIVE.DMP")) == ReadWholeFile(same.File("A_DRIVE.DMP")));
    }
  }
}

// --map and --find with the drive after PATH or TEXT: one line says that the drive comes
// first; the words are read as ever (the word in the drive's place is the drive).
TEST(UsageHint, TheMapsDriveComesBeforeItsWord) {
  struct Case {
    std::vector<std::string> args;
    std::string hint;  // the first line of standard error, or "" for none of this kind
  };
  const Case cases[] = {
      {{"--find", "\xE5\x91\xAA\xE6\x96\x87", "A:"},  // 呪文
       "zonpel: --find: \xE5\x91\xAA\xE6\x96\x87 is not a drive; the drive comes before the TEXT, "
       "as in zonpel --find A: \xE5\x91\xAA\xE6\x96\x87" +
           kSeeHelp},
      {{"--find", "DISK", "-L1", "a"},
       "zonpel: --find: DISK names drive D: by its first letter; the drive comes before the TEXT, "
       "as in zonpel --find a DISK" +
           kSeeHelp},
      {{"--map", "/DOC", "A:\\"},
       "zonpel: --map: /DOC is not a drive; the drive comes before the PATH, as in zonpel --map "
       "A:\\ /DOC" +
           kSeeHelp},
      {{"--map", "\x1B[2J", "A:"},
       "zonpel: --map: \\x1B[2J is not a drive; the drive comes before the PATH, as in zonpel "
       "--map A: \\x1B[2J" +
           kSeeHelp},
      {{"--find", "A:", "DISK"}, ""},
      {{"--map", "A:", "B"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    ScratchDirectory dir;
    ProgramRun run = RunProgram(c.args, {"ZONPEL_DRIVE_A=" + kSample}, dir.Path());
    EXPECT_NE(run.status, 0);
    const std::string first = run.err.substr(0, run.err.find('\n') + 1);
    if (c.hint.empty()) {
      EXPECT_EQ(run.err.find("comes before"), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(first, c.hint);
      EXPECT_GT(run.err.size(), first.size()) << "the refusal follows";
    }
  }
}

// A relative file or directory name whose first letter names a drive: that drive is dumped,
// as the word always did, and standard error says that the file or directory was not the one
// dumped; where the drive is not set, that line alone says why nothing is dumped.
TEST(UsageHint, AFileOrDirectoryWhoseLetterNamesADriveDumpsThatDriveAndSaysSo) {
  ScratchDirectory dir;
  WriteWholeFile(dir.File("floppy.img"), ReadWholeFile(kSample));
  std::filesystem::create_directory(dir.File("samples"));
  struct Case {
    std::string word, drive, err;
  };
  const Case cases[] = {
      {"floppy.img", "F:",
       "zonpel: floppy.img is a file, not a drive (the word names drive F: by its first "
       "letter); name the file in ZONPEL_DRIVE_A: ZONPEL_DRIVE_A=floppy.img zonpel A:\n"},
      {"samples", "S:",
       "zonpel: samples is a directory, neither a drive nor a disk image (the word names drive "
       "S: by its first letter): expected a drive letter, as in zonpel A:, with ZONPEL_DRIVE_A "
       "naming an image file" +
           kSeeHelp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const std::vector<std::string> env = {"ZONPEL_DRIVE_" + c.drive.substr(0, 1) + "=" + kSample};
    ProgramRun asWord = RunProgram({c.word, "-L1"}, env, dir.Path());
    ProgramRun asDrive = RunProgram({c.drive, "-L1"}, env, dir.Path());
    EXPECT_EQ(asWord.status, 0);
    EXPECT_TRUE(asWord.out == asDrive.out);
    EXPECT_EQ(asWord.err, c.err);
    EXPECT_EQ(asDrive.err, "");
    ProgramRun unset = RunProgram({c.word}, {}, dir.Path());
    EXPECT_EQ(unset.status, 1);
    EXPECT_TRUE(unset.out == kCannotDumpBytes) << unset.out;
    EXPECT_EQ(unset.err, c.err);
  }
}

// The suggested command takes the file's name back as the shell would read it: quoted when
// it holds a blank or a quote.
TEST(UsageHint, TheSuggestedCommandQuotesTheNameForTheShell) {
  ScratchDirectory dir;
  WriteWholeFile(dir.File("my disk's.img"), ReadWholeFile(kSample));
  ProgramRun run = RunProgram({"my disk's.img"}, {}, dir.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out == kCannotDumpBytes) << run.out;
  EXPECT_EQ(run.err,
            "zonpel: my disk's.img is a file, not a drive (the word names drive M: by its first "
            "letter); name the file in ZONPEL_DRIVE_A: ZONPEL_DRIVE_A='my disk'\\''s.img' "
            "zonpel A:\n");
}

}  // namespace
}  // namespace zonpel::testing
