// --help and --version through the real program: recognised only as the whole first word,
// on standard output with status 0; every other command line that looks like them runs as
// the same words always did.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "failing_run.h"
#include "main/command_line.h"
#include "run_program.h"
#include "usage_letters.h"

namespace {

using zonpel::testing::ProgramRun;
using zonpel::testing::RunProgram;
using zonpel::testing::ScratchDirectory;

const std::string kSample = std::string(ZONPEL_SOURCE_DIR) + "/samples/floppy.img";

ProgramRun RunZonpel(const std::vector<std::string>& args, const std::string& cwd) {
  return RunProgram(args, {"ZONPEL_CONSOLE=sjis", "ZONPEL_DRIVE_A=" + kSample}, cwd);
}

TEST(Info, VersionIsOneLineOfNameAndVersionThenTheLicence) {
  ScratchDirectory dir;
  ProgramRun run = RunZonpel({"--version"}, dir.Path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.substr(0, run.out.find("\r\n") + 2), "zonpel " ZONPEL_VERSION "\r\n");
  EXPECT_NE(run.out.find("MIT License"), std::string::npos);
}

// The help names every option of the usage, in English and with the usage's own Japanese
// meaning, in the usage's order; later words are not looked at (no -F file is made).
TEST(Info, HelpListsEveryOptionWithTheUsagesMeaning) {
  ScratchDirectory dir;
  ProgramRun run = RunZonpel({"--help", "-FOUT.TXT", "-X"}, dir.Path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("Usage: zonpel DRIVE [OPTION]...\r\n", 0), 0u) << run.out;
  EXPECT_FALSE(std::filesystem::exists(dir.File("OUT.TXT")));

  const std::string letters = zonpel::testing::UsageOptionLetters();
  ASSERT_EQ(letters, "PBELC012FDG");
  size_t at = 0;
  for (size_t i = 0; i < letters.size(); ++i) {
    SCOPED_TRACE(std::string("option ") + letters[i]);
    const size_t option = run.out.find(std::string("\r\n  -") + letters[i], at);
    ASSERT_NE(option, std::string::npos);
    // The meaning: what follows ・・・ in the usage line, its "\n" sent as CR LF.
    std::string meaning = std::strstr(zonpel::kUsageLines[i + 1], "\x81\x45\x81\x45\x81\x45") + 6;
    meaning.replace(meaning.size() - 1, 1, "\r\n");
    const size_t meaningAt = run.out.find(meaning, option);
    ASSERT_NE(meaningAt, std::string::npos);
    EXPECT_EQ(run.out.find("\r\n", option + 2), meaningAt + meaning.size() - 2)
        << "the meaning ends the option's line";
    at = meaningAt;
  }
}

// The help and the version are written like any other text: a full disk is heard (status 1,
// the reason on standard error), a closed pipe ends zonpel quietly through SIGPIPE.
struct FailingOutputCase {
  const char* word;
  zonpel::testing::Stream out;
  int status;  // the exit status, or -1 when SIGPIPE ends the run
  const char* err;
};

const FailingOutputCase kFailingOutputs[] = {
    {"--help", zonpel::testing::Stream::Path, 1, "zonpel: standard output: cannot write: "},
    {"--version", zonpel::testing::Stream::Path, 1, "zonpel: standard output: cannot write: "},
    {"--help", zonpel::testing::Stream::ClosedPipe, -1, ""},
};

TEST(Info, FailingStandardOutputIsHandledAsForADump) {
  for (const FailingOutputCase& c : kFailingOutputs) {
    SCOPED_TRACE(std::string(c.word) + (c.status < 0 ? " into a closed pipe" : " into /dev/full"));
    zonpel::testing::RunSetup setup;
    setup.args = {c.word};
    setup.out = c.out;
    setup.outPath = "/dev/full";
    zonpel::testing::RunOutcome run = zonpel::testing::RunWith(setup);
    EXPECT_FALSE(run.timedOut);
    if (c.status < 0) {
      EXPECT_EQ(run.signal, SIGPIPE);
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
    }
  }
}

// Words that only look like the two: each runs exactly as its twin, a command line of the
// same meaning that nobody would take for help (the same first character of the drive word,
// the same kind of option word).
struct TwinCase {
  std::vector<std::string> args;
  std::vector<std::string> twin;
};

const TwinCase kTwins[] = {
    {{"--helpx"}, {"-Q"}},                // the drive of '-', which does not exist
    {{"--HELP"}, {"-Q"}},                 // case counts
    {{"-help"}, {"-Q"}},                  // one dash: a drive word as well
    {{"--version2"}, {"-Q"}},             //
    {{"--help="}, {"-Q"}},                //
    {{"A:", "--help"}, {"A:", "-!"}},     // an option word whose letter is '-': the usage
    {{"A:", "--version"}, {"A:", "-!"}},  //
    {{"A:", "-L1", "--help"}, {"A:", "-L1", "-!"}},
};

class InfoTwin : public ::testing::TestWithParam<TwinCase> {};

TEST_P(InfoTwin, RunsAsItsTwin) {
  ScratchDirectory dir;
  ProgramRun run = RunZonpel(GetParam().args, dir.Path());
  ProgramRun twin = RunZonpel(GetParam().twin, dir.Path());
  EXPECT_EQ(run.status, twin.status);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, twin.out);
  EXPECT_EQ(run.out.find("Usage: zonpel"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(LookAlikes, InfoTwin, ::testing::ValuesIn(kTwins));

}  // namespace
