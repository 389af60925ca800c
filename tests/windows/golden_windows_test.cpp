// Whole runs of zonpel.exe compared byte for byte with the golden files of tests/golden/,
// the same cases as the Linux program's: standard output redirected to a file gets the exact
// Shift_JIS bytes, the -F file too, and the key waits read one byte each from standard input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "golden_cases.h"
#include "windows_program.h"
#include "windows_test_support.h"

namespace {

using zonpel::testing::GoldenCase;
using zonpel::testing::WindowsSourcePath;

class WindowsGolden : public ::testing::TestWithParam<GoldenCase> {};

// The case's environment; locale, when given, is added to it.
std::vector<std::string> CaseEnvironment(const GoldenCase& c, const char* locale = nullptr) {
  std::string drive = "ZONPEL_DRIVE_" + std::string(1, static_cast<char>(c.args[0][0] & ~0x20));
  // No ZONPEL_CONSOLE for the exact bytes: redirected output is that by itself on Windows.
  std::vector<std::string> env = {drive + "=" + WindowsSourcePath(c.image)};
  if (std::string(c.console) != "sjis") env.push_back("ZONPEL_CONSOLE=" + std::string(c.console));
  if (c.ambiguous != nullptr) env.push_back("ZONPEL_AMBIGUOUS=" + std::string(c.ambiguous));
  if (locale != nullptr) env.push_back(locale);
  return env;
}

TEST_P(WindowsGolden, RunMatchesTheGoldenFiles) {
  const GoldenCase& c = GetParam();
  zonpel::testing::ScratchFolder dir;
  zonpel::testing::WindowsRun run =
      zonpel::testing::RunWindowsProgram(c.args, CaseEnvironment(c), dir.Path(), c.keys);
  EXPECT_EQ(run.status, 0);
  // The same bytes on standard error as on Linux, LF ends and all.
  EXPECT_EQ(run.err, c.err);
  std::string golden = WindowsSourcePath("tests/golden/") + c.golden;
  EXPECT_TRUE(run.out == zonpel::testing::ReadNamedFile(golden + ".out"))
      << "standard output differs from " << golden << ".out";
  std::vector<std::string> made = zonpel::testing::FolderNames(dir.Path());
  if (c.file == nullptr) {
    EXPECT_TRUE(made.empty());
  } else {
    EXPECT_EQ(made, std::vector<std::string>{c.file});
    EXPECT_TRUE(zonpel::testing::ReadNamedFile(dir.Utf8Path(c.file)) ==
                zonpel::testing::ReadNamedFile(golden + ".file"))
        << c.file << " differs from " << golden << ".file";
  }
}

// In Japanese the dump and its file are the same bytes: only zonpel's own lines change.
TEST_P(WindowsGolden, RunInJapaneseDumpsTheSameBytes) {
  const GoldenCase& c = GetParam();
  zonpel::testing::ScratchFolder dir;
  zonpel::testing::WindowsRun run = zonpel::testing::RunWindowsProgram(
      c.args, CaseEnvironment(c, "LC_ALL=ja_JP.UTF-8"), dir.Path(), c.keys);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err.empty(), std::string(c.err).empty()) << run.err;
  if (!run.err.empty()) {
    EXPECT_NE(run.err, c.err) << "standard error is in Japanese";
  }
  std::string golden = WindowsSourcePath("tests/golden/") + c.golden;
  EXPECT_TRUE(run.out == zonpel::testing::ReadNamedFile(golden + ".out"));
  if (c.file != nullptr) {
    EXPECT_TRUE(zonpel::testing::ReadNamedFile(dir.Utf8Path(c.file)) ==
                zonpel::testing::ReadNamedFile(golden + ".file"));
  }
}

INSTANTIATE_TEST_SUITE_P(WholeRuns, WindowsGolden, ::testing::ValuesIn(zonpel::testing::kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
