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
