// The settings that main reads once from the environment: each field from its variable,
// nullptr for one that is unset, and the drives' lookup handed on as it is.
#include "core/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zonpel {
namespace {

TEST(Settings, EachFieldComesFromItsVariable) {
  const std::map<std::string, std::string> env = {
      {"ZONPEL_CONSOLE", "utf8"}, {"ZONPEL_AMBIGUOUS", "wide"}, {"LC_ALL", "ja_JP.UTF-8"},
      {"LC_CTYPE", "C"},          {"LANG", "en_US.UTF-8"},      {"LANGUAGE", "ja"},
      {"LC_MESSAGES", "ja_JP"},   {"TMPDIR", "/scratch"},       {"NO_COLOR", "1"},
      {"TERM", "dumb"},           {"ZONPEL_DRIVE_A", "a.img"},
  };
  const Settings s = ReadSettings([&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
  const struct {
    const char* field;
    const char* value;
    const char* expected;
  } cases[] = {
      {"Console", s.Console, "utf8"},        {"Ambiguous", s.Ambiguous, "wide"},
      {"LcAll", s.LcAll, "ja_JP.UTF-8"},     {"LcCtype", s.LcCtype, "C"},
      {"Lang", s.Lang, "en_US.UTF-8"},       {"Language", s.Language, "ja"},
      {"LcMessages", s.LcMessages, "ja_JP"}, {"TempFolder", s.TempFolder, "/scratch"},
      {"NoColor", s.NoColor, "1"},           {"Term", s.Term, "dumb"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.value, nullptr) << c.field;
    EXPECT_STREQ(c.value, c.expected) << c.field;
  }
  // The drives ask their own variables through the lookup, after the settings are made.
  ASSERT_NE(s.Drives("ZONPEL_DRIVE_A"), nullptr);
  EXPECT_STREQ(s.Drives("ZONPEL_DRIVE_A"), "a.img");
  EXPECT_EQ(s.Drives("ZONPEL_DRIVE_B"), nullptr);
}

TEST(Settings, AnEmptyEnvironmentLeavesEveryFieldUnset) {
  const Settings s = ReadSettings([](const char*) -> const char* { return nullptr; });
  for (const char* value : {s.Console, s.Ambiguous, s.LcAll, s.LcCtype, s.Lang, s.Language,
                            s.LcMessages, s.TempFolder, s.NoColor, s.Term}) {
    EXPECT_EQ(value, nullptr);
  }
  EXPECT_EQ(Settings{}.Drives("ZONPEL_DRIVE_A"), nullptr);  // a default lookup finds nothing
}

}  // namespace
}  // namespace zonpel
