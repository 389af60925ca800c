// zonpel's own text in Japanese through the real program on Linux: the language that the
// environment asks for, the catalog found from the build folder without any ja_JP locale
// installed, and the encodings of own text (UTF-8, Shift_JIS; English where ASCII would
// escape every character).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "host_linux/catalog.h"
#include "run_program.h"
#include "test_support.h"
#include "text/east_asian_width.h"
#include "text/utf8.h"

namespace {

using zonpel::testing::ProgramRun;
using zonpel::testing::RunProgram;
using zonpel::testing::ScratchDirectory;

constexpr char kEnglishLicence[] =
    "MIT License (the LICENSE file; share/doc/zonpel/copyright once installed)\n";
constexpr char kJapaneseLicence[] =
    "MIT ライセンス (LICENSE ファイル。インストール後は share/doc/zonpel/copyright)\n";

struct LanguageRunCase {
  const char* name;
  std::vector<std::string> env;
  enum { English, JapaneseUtf8, JapaneseShiftJis } expected;
};

// No case needs its locale installed: where it is not, its name says its character set.
const LanguageRunCase kRunCases[] = {
    {"the C locale", {"LC_ALL=C"}, LanguageRunCase::English},
    {"LC_ALL=ja_JP.UTF-8", {"LC_ALL=ja_JP.UTF-8"}, LanguageRunCase::JapaneseUtf8},
    {"LANG=ja_JP.UTF-8", {"LC_ALL=", "LANG=ja_JP.UTF-8"}, LanguageRunCase::JapaneseUtf8},
    {"LC_MESSAGES=ja_JP.UTF-8",
     {"LC_ALL=", "LANG=en_US.UTF-8", "LC_MESSAGES=ja_JP.UTF-8"},
     LanguageRunCase::JapaneseUtf8},
    {"LANGUAGE=ja with nothing else", {"LC_ALL=", "LANGUAGE=ja"}, LanguageRunCase::JapaneseUtf8},
    {"LANGUAGE=ja in C", {"LC_ALL=C", "LANGUAGE=ja"}, LanguageRunCase::English},
    {"LANGUAGE=en over LANG=ja",
     {"LC_ALL=", "LANG=ja_JP.UTF-8", "LANGUAGE=en"},
     LanguageRunCase::English},
    {"LANG=en_US.UTF-8", {"LC_ALL=", "LANG=en_US.UTF-8"}, LanguageRunCase::English},
    {"a Shift_JIS locale", {"LC_ALL=ja_JP.SJIS"}, LanguageRunCase::JapaneseShiftJis},
    {"ZONPEL_CONSOLE=sjis",
     {"LC_ALL=ja_JP.UTF-8", "ZONPEL_CONSOLE=sjis"},
     LanguageRunCase::JapaneseShiftJis},
    {"EUC-JP, which zonpel's own text writes as ASCII",
     {"LC_ALL=ja_JP.eucJP"},
     LanguageRunCase::English},
};

TEST(LanguageRun, VersionIsInTheLanguageAndEncodingOfTheEnvironment) {
  for (const LanguageRunCase& c : kRunCases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    ProgramRun run = RunProgram({"--version"}, c.env, dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string first = "zonpel " ZONPEL_VERSION "\n";
    ASSERT_EQ(run.out.rfind(first, 0), 0u) << run.out;
    const std::string licence = run.out.substr(first.size());
    switch (c.expected) {
      case LanguageRunCase::English:
        EXPECT_EQ(licence, kEnglishLicence);
        break;
      case LanguageRunCase::JapaneseUtf8:
        EXPECT_EQ(licence, kJapaneseLicence);
        break;
      case LanguageRunCase::JapaneseShiftJis:
        // ラ is 83 89 in Shift_JIS: the bytes are Shift_JIS, not UTF-8 passed through.
        EXPECT_NE(licence.find("MIT \x83\x89"), std::string::npos);
        ASSERT_EQ(licence.back(), '\n');
        EXPECT_EQ(
            zonpel::testing::ShiftJisLineForHumans(licence.substr(0, licence.size() - 1)) + "\n",
            kJapaneseLicence);
        break;
    }
  }
}

// The help in Japanese: each option line is the catalog's, which says the meaning itself, so
// the usage's is not added after it; the rest of the help is translated too.
TEST(LanguageRun, HelpInJapaneseSaysEachOptionOnce) {
  ScratchDirectory dir;
  ProgramRun run = RunProgram({"--help"}, {"LC_ALL=ja_JP.UTF-8"}, dir.Path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("使い方: zonpel ドライブ [オプション]...\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\n  -P            一画面ずつ表示 (キーを押すと次へ進む)\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("any key goes on"), std::string::npos);
  EXPECT_NE(run.out.find("\n環境変数: ZONPEL_DRIVE_X,"), std::string::npos);
  EXPECT_NE(run.out.find("\n--map: FAT ボリュームの"), std::string::npos);
  EXPECT_EQ(run.out.find('\r'), std::string::npos);
}

// The Japanese help fits a terminal of 80 columns, as the English one is written for: no
// line takes more than 79 (a wide character takes two).
TEST(LanguageRun, JapaneseHelpFitsEightyColumns) {
  ScratchDirectory dir;
  ProgramRun run = RunProgram({"--help"}, {"LC_ALL=ja_JP.UTF-8"}, dir.Path());
  ASSERT_EQ(run.status, 0);
  const auto* p = reinterpret_cast<const uint8_t*>(run.out.data());
  size_t columns = 0, lineStart = 0;
  for (size_t i = 0; i < run.out.size();) {
    if (p[i] == '\n') {
      EXPECT_LE(columns, 79u) << run.out.substr(lineStart, i - lineStart);
      columns = 0;
      lineStart = ++i;
      continue;
    }
    uint32_t cp = 0;
    const size_t size = zonpel::Utf8CharAt(p + i, run.out.size() - i, cp);
    i += size == 0 ? 1 : size;
    columns += zonpel::EastAsianWidthOf(cp) == zonpel::EastAsianWidth::Wide ? 2 : 1;
  }
}

void WriteFile(const std::string& path) { std::ofstream(path) << "catalog"; }

TEST(LanguageRun, CatalogsAreBesideTheProgramThenInItsShareThenWhereTheBuildSaid) {
  ScratchDirectory dir;
  const std::string root = dir.Path();
  for (const char* d : {"/bin", "/share", "/share/locale", "/share/locale/ja",
                        "/share/locale/ja/LC_MESSAGES", "/build", "/build/locale"}) {
    ASSERT_EQ(mkdir((root + d).c_str(), 0755), 0) << d;
  }
  const std::string installed = "/usr/share/locale";
  // A build folder without its catalog yet, and a "locale" beside the program that is a file
  // (as /usr/bin/locale is): neither is taken.
  EXPECT_EQ(zonpel::CatalogDirectory(root + "/build/zonpel", installed.c_str()), installed);
  WriteFile(root + "/bin/locale");
  EXPECT_EQ(zonpel::CatalogDirectory(root + "/bin/zonpel", installed.c_str()), installed);
  // An installation moved to another prefix.
  WriteFile(root + "/share/locale/ja/LC_MESSAGES/zonpel.mo");
  EXPECT_EQ(zonpel::CatalogDirectory(root + "/bin/zonpel", installed.c_str()),
            root + "/bin/../share/locale");
  // A build folder.
  ASSERT_EQ(mkdir((root + "/build/locale/ja").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root + "/build/locale/ja/LC_MESSAGES").c_str(), 0755), 0);
  WriteFile(root + "/build/locale/ja/LC_MESSAGES/zonpel.mo");
  EXPECT_EQ(zonpel::CatalogDirectory(root + "/build/zonpel", installed.c_str()),
            root + "/build/locale");
  EXPECT_EQ(zonpel::CatalogDirectory("zonpel", installed.c_str()), installed);
}

}  // namespace
