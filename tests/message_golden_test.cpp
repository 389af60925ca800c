// The usual failures through the real program, in English (C) and in Japanese
// (ja_JP.UTF-8, which needs no locale installed): standard error as its golden file has it,
// and standard output, the system's own messages, the same bytes in both languages.
//
// To remake the golden files after an intended change of a sentence or its translation:
//   ZONPEL_UPDATE_GOLDEN=1 build/zonpel_tests --gtest_filter='Messages*'
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "message_cases.h"
#include "run_program.h"

namespace {

using zonpel::testing::FirstDifference;
using zonpel::testing::MessageCase;
using zonpel::testing::ReadFileText;
using zonpel::testing::SourcePath;

bool Updating() {
  const char* update = getenv("ZONPEL_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

class Messages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(Messages, SayTheirGoldenWordsInEachLanguage) {
  const MessageCase& c = GetParam();
  std::string firstOut;
  for (const auto& language : zonpel::testing::kMessageLanguages) {
    SCOPED_TRACE(language.name);
    std::vector<std::string> env = c.env;
    env.push_back(language.locale);
    zonpel::testing::ProgramRun run = zonpel::testing::RunProgram(c.args, env, SourcePath(""));
    EXPECT_EQ(run.status, c.status);
    if (&language == &zonpel::testing::kMessageLanguages[0]) {
      firstOut = run.out;
    } else {
      EXPECT_TRUE(run.out == firstOut) << "the system's own texts are the same in every language";
    }
    const std::string path = SourcePath(zonpel::testing::MessageGolden(c, "linux", language.name));
    if (Updating()) {
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      zonpel::testing::WriteFileText(path, run.err);
      continue;
    }
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing";
    const std::string expected = ReadFileText(path);
    EXPECT_TRUE(run.err == expected)
        << "differs from " << path << ": " << FirstDifference(run.err, expected);
  }
}

// In a Shift_JIS locale the same Japanese lines are Shift_JIS, every character its code.
TEST_P(Messages, AreShiftJisInAShiftJisLocale) {
  const MessageCase& c = GetParam();
  std::vector<std::string> env = c.env;
  env.push_back("LC_ALL=ja_JP.SJIS");
  zonpel::testing::ProgramRun run = zonpel::testing::RunProgram(c.args, env, SourcePath(""));
  EXPECT_EQ(run.status, c.status);
  std::string shown;
  for (size_t at = 0; at < run.err.size();) {
    const size_t end = run.err.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "every line ends in LF";
    shown += zonpel::testing::ShiftJisLineForHumans(run.err.substr(at, end - at)) + "\n";
    at = end + 1;
  }
  const std::string path = SourcePath(zonpel::testing::MessageGolden(c, "linux", "ja"));
  EXPECT_EQ(shown, ReadFileText(path)) << path;
}

INSTANTIATE_TEST_SUITE_P(UsualFailures, Messages,
                         ::testing::ValuesIn(zonpel::testing::kMessageCases),
                         [](const ::testing::TestParamInfo<MessageCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
