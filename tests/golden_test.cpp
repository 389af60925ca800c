// Whole runs of the zonpel program compared byte for byte with the files in tests/golden/.
// Each run has a fresh scratch directory as its working directory, a clean environment
// (LC_ALL=C, ZONPEL_CONSOLE as the case says, sjis for most, ZONPEL_DRIVE_A on an image), a
// file as standard output and a file with the case's keys as standard input.
//
// To remake the golden files after an intended change of the output, run
//   ZONPEL_UPDATE_GOLDEN=1 build/zonpel_tests --gtest_filter='*Golden*'
// and read every changed file (iconv -f CP932 -t UTF-8) before committing it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "golden_cases.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

using zonpel::testing::FirstDifference;
using zonpel::testing::GoldenCase;
using zonpel::testing::kCases;
using zonpel::testing::ReadFileText;
using zonpel::testing::SourcePath;

const std::string kGoldenDir = SourcePath("tests/golden/");

// Runs the program in directory cwd on the case's image with its keys on standard input.
// locale: LC_ALL=C unless given.
zonpel::testing::ProgramRun RunZonpel(const GoldenCase& c, const std::string& cwd,
                                      const char* locale = nullptr) {
  std::string drive = "ZONPEL_DRIVE_" + std::string(1, static_cast<char>(c.args[0][0] & ~0x20));
  std::vector<std::string> env = {"ZONPEL_CONSOLE=" + std::string(c.console),
                                  drive + "=" + SourcePath(c.image)};
  if (locale != nullptr) env.push_back(locale);
  if (c.ambiguous != nullptr) env.push_back("ZONPEL_AMBIGUOUS=" + std::string(c.ambiguous));
  return zonpel::testing::RunProgram(c.args, env, cwd, c.keys);
}

bool Updating() {
  const char* update = getenv("ZONPEL_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

// Compares, or with ZONPEL_UPDATE_GOLDEN=1 rewrites, one golden file.
void CheckGolden(const std::string& name, const std::string& actual) {
  const std::string path = kGoldenDir + name;
  if (Updating()) {
    zonpel::testing::WriteFileText(path, actual);
    return;
  }
  ASSERT_TRUE(fs::exists(path)) << path << " is missing; see the top of golden_test.cpp";
  // A failure shows the first line that differs, readable, not the whole text in escapes.
  const std::string expected = ReadFileText(path);
  EXPECT_TRUE(actual == expected) << "differs from " << path << ": "
                                  << FirstDifference(actual, expected);
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, RunMatchesItsGoldenFiles) {
  const GoldenCase& c = GetParam();
  zonpel::testing::ScratchDirectory dir;

  zonpel::testing::ProgramRun outcome = RunZonpel(c, dir.Path());
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, c.err);
  CheckGolden(std::string(c.golden) + ".out", outcome.out);

  // Nothing else lands in the working directory; the output file, when named, is there.
  std::vector<std::string> made;
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    made.push_back(entry.path().filename().string());
  if (c.file == nullptr) {
    EXPECT_TRUE(made.empty());
  } else {
    EXPECT_EQ(made, std::vector<std::string>{c.file});
    CheckGolden(std::string(c.golden) + ".file", ReadFileText(dir.File(c.file)));
  }
}

// In Japanese the dump and its file are the same bytes: only zonpel's own lines change.
TEST_P(Golden, RunInJapaneseDumpsTheSameBytes) {
  const GoldenCase& c = GetParam();
  zonpel::testing::ScratchDirectory dir;
  zonpel::testing::ProgramRun outcome = RunZonpel(c, dir.Path(), "LC_ALL=ja_JP.UTF-8");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err.empty(), std::string(c.err).empty()) << outcome.err;
  if (!outcome.err.empty()) {
    EXPECT_NE(outcome.err, c.err) << "standard error is in Japanese";
  }
  EXPECT_TRUE(outcome.out == ReadFileText(kGoldenDir + c.golden + ".out"));
  if (c.file != nullptr) {
    EXPECT_TRUE(ReadFileText(dir.File(c.file)) == ReadFileText(kGoldenDir + c.golden + ".file"));
  }
}

// Test names are the cases' names, which stay when rows are added or moved.
INSTANTIATE_TEST_SUITE_P(WholeRuns, Golden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
