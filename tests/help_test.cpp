// --help and --version through the real program: recognised only as the whole first word,
// on standard output with status 0; every other command line that looks like them runs as
// the same words always did.
#include "main/help.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "failing_run.h"
#include "main/command_line.h"
#include "run_program.h"
#include "test_support.h"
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
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), "zonpel " ZONPEL_VERSION "\n");
  EXPECT_NE(run.out.find("MIT License"), std::string::npos);
  EXPECT_EQ(run.out.find('\r'), std::string::npos) << "zonpel's own text ends its lines in LF";
}

// The help names every option of the usage, in English and with the usage's own Japanese
// meaning, in the usage's order, in the encoding of zonpel's own text: the usage's Shift_JIS
// bytes, their UTF-8, or none at all in ASCII; LF line ends, into a file as at a terminal.
// Later words are not looked at (no -F file is made).
struct HelpCase {
  const char* name;
  std::vector<std::string> env;
  enum { ShiftJis, Utf8, Ascii } meanings;
};

const HelpCase kHelpCases[] = {
    {"ZONPEL_CONSOLE=sjis", {"ZONPEL_CONSOLE=sjis"}, HelpCase::ShiftJis},
    {"a Shift_JIS locale", {"LC_ALL=xx_ZONPEL.SJIS"}, HelpCase::ShiftJis},
    {"the C locale", {}, HelpCase::Utf8},
    {"no locale at all", {"LC_ALL="}, HelpCase::Utf8},
    {"a UTF-8 locale", {"LC_ALL=C.UTF-8"}, HelpCase::Utf8},
    {"ZONPEL_CONSOLE=utf8 in a Latin-1 locale",
     {"ZONPEL_CONSOLE=utf8", "LC_ALL=xx_ZONPEL.ISO-8859-1"},
     HelpCase::Utf8},
    {"a Latin-1 locale", {"LC_ALL=xx_ZONPEL.ISO-8859-1"}, HelpCase::Ascii},
};

TEST(Info, HelpListsEveryOptionWithTheUsagesMeaningInTheStreamsEncoding) {
  const std::string letters = zonpel::testing::UsageOptionLetters();
  ASSERT_EQ(letters, "PBELC012FDG");
  for (const HelpCase& c : kHelpCases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    std::vector<std::string> env = c.env;
    env.push_back("ZONPEL_DRIVE_A=" + kSample);
    ProgramRun run = RunProgram({"--help", "-FOUT.TXT", "-X"}, env, dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Usage: zonpel DRIVE [OPTION]...\n", 0), 0u) << run.out;
    EXPECT_EQ(run.out.find('\r'), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("OUT.TXT")));
    size_t at = 0;
    for (size_t i = 0; i < letters.size(); ++i) {
      SCOPED_TRACE(std::string("option ") + letters[i]);
      const size_t option = run.out.find(std::string("\n  -") + letters[i], at);
      ASSERT_NE(option, std::string::npos);
      const size_t end = run.out.find('\n', option + 1);
      ASSERT_NE(end, std::string::npos);
      const std::string line = run.out.substr(option + 1, end - option - 1);
      // The meaning: what follows ・・・ in the usage line, without its "\n".
      std::string meaning = std::strstr(zonpel::kOptions[i].Usage, "\x81\x45\x81\x45\x81\x45") + 6;
      meaning.pop_back();
      if (c.meanings == HelpCase::ShiftJis) {
        EXPECT_TRUE(line.ends_with("  " + meaning)) << line;
      } else if (c.meanings == HelpCase::Utf8) {
        const std::string utf8 = zonpel::testing::ShiftJisLineForHumans(meaning);
        EXPECT_EQ(utf8, zonpel::kOptions[i].MeaningUtf8);
        EXPECT_TRUE(line.ends_with("  " + utf8)) << line;
      } else {
        for (char b : line) EXPECT_TRUE(b >= 0x20 && b <= 0x7E) << line;
        EXPECT_NE(line.back(), ' ');
      }
      at = end;
    }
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

// Every variable that the README's table of drives names is in --help's list, in English
// and in Japanese.
TEST(Info, HelpNamesEveryVariableOfTheReadme) {
  ScratchDirectory dir;
  std::ifstream readme(std::string(ZONPEL_SOURCE_DIR) + "/README.md");
  std::vector<std::string> names;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("| `ZONPEL_", 0) != 0) continue;
    const std::string name = line.substr(3, line.find('`', 3) - 3);
    if (name.find('=') == std::string::npos) names.push_back(name);
  }
  EXPECT_GE(names.size(), 8u);
  for (const char* locale : {"C", "ja_JP.UTF-8"}) {
    ProgramRun run = RunProgram({"--help"}, {std::string("LC_ALL=") + locale}, dir.Path());
    EXPECT_EQ(run.status, 0);
    for (const std::string& name : names) {
      EXPECT_NE(run.out.find(name), std::string::npos) << name << " in " << locale;
    }
  }
}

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
