// The usual failures through zonpel.exe, in English and in Japanese, against the same golden
// files as the Linux program (tests/message_cases.h); where the hosts word a case each their
// own way, against the Windows file of it. Redirected, standard error is UTF-8 with LF, as on
// Linux, and standard output, the system's own messages, is the same in both languages.
//
// The language comes from LC_ALL in zonpel.exe's environment here. JapaneseWindows runs a
// case with no variable of the locale at all, where Windows' own language decides: ctest
// runs it once more under Wine in a Japanese locale (windows_japanese_system).
//
// To remake the Windows golden files: ZONPEL_UPDATE_GOLDEN=1 in the environment of the run.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include <string>
#include <vector>

#include "message_cases.h"
#include "windows_program.h"
#include "windows_test_support.h"

namespace {

using zonpel::testing::MessageCase;
using zonpel::testing::ReadNamedFile;
using zonpel::testing::RunWindowsProgram;
using zonpel::testing::WindowsRun;
using zonpel::testing::WindowsSourcePath;

bool Updating() {
  const char* update = getenv("ZONPEL_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

class WindowsMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(WindowsMessages, SayTheGoldenWordsInEachLanguage) {
  const MessageCase& c = GetParam();
  if (c.linuxOnly) GTEST_SKIP() << "Windows words this case its own way";
  std::string firstOut;
  for (const auto& language : zonpel::testing::kMessageLanguages) {
    SCOPED_TRACE(language.name);
    std::vector<std::string> env = c.env;
    env.push_back(language.locale);
    WindowsRun run = RunWindowsProgram(c.args, env, WindowsSourcePath(""));
    EXPECT_EQ(run.status, c.status);
    if (&language == &zonpel::testing::kMessageLanguages[0]) {
      firstOut = run.out;
    } else {
      EXPECT_TRUE(run.out == firstOut) << "the system's own texts are the same in every language";
    }
    const std::string path =
        WindowsSourcePath(zonpel::testing::MessageGolden(c, "windows", language.name));
    if (Updating()) {
      zonpel::testing::WriteNamedFile(path, run.err);
      continue;
    }
    EXPECT_EQ(run.err, ReadNamedFile(path)) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(UsualFailures, WindowsMessages,
                         ::testing::ValuesIn(zonpel::testing::kMessageCases),
                         [](const ::testing::TestParamInfo<MessageCase>& info) {
                           return std::string(info.param.name);
                         });

// With no LANG, LC_ALL, LC_MESSAGES or LANGUAGE, a Windows whose user interface is Japanese
// gets Japanese, any other English.
TEST(JapaneseWindows, WithNoLocaleVariableWindowsOwnLanguageDecides) {
  const bool japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
  const MessageCase& c = zonpel::testing::kMessageCases[0];
  WindowsRun run = RunWindowsProgram(c.args, c.env, WindowsSourcePath(""));
  EXPECT_EQ(run.status, c.status);
  const std::string path =
      WindowsSourcePath(zonpel::testing::MessageGolden(c, "windows", japanese ? "ja" : "C"));
  EXPECT_EQ(run.err, ReadNamedFile(path)) << path;
}

}  // namespace
