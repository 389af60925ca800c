// The manuals in English and Japanese name every option letter of the usage, every
// environment variable that zonpel reads, and zonpel's own version.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "usage_letters.h"

namespace {

namespace fs = std::filesystem;

const std::string kSourceDir = ZONPEL_SOURCE_DIR;
const char* const kManuals[] = {"man/zonpel.1", "man/ja/zonpel.1"};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The variables that zonpel reads: every string literal of src/ that is a whole "ZONPEL_..."
// name (a per-drive one by its prefix, "ZONPEL_DRIVE_"), and the rest of the contract's.
std::set<std::string> Variables() {
  std::set<std::string> names = {
      "ZONPEL_DRIVE_",  "ZONPEL_CURRENT_DRIVE", "ZONPEL_SECTOR_SIZE_", "ZONPEL_PARTITION_",
      "ZONPEL_OFFSET_", "ZONPEL_MEMBER_",       "ZONPEL_CONSOLE",      "TMPDIR",
      "LANGUAGE"};
  for (const auto& entry : fs::recursive_directory_iterator(kSourceDir + "/src")) {
    if (!entry.is_regular_file()) continue;
    const std::string text = ReadText(entry.path().string());
    for (size_t at = text.find("\"ZONPEL_"); at != std::string::npos;
         at = text.find("\"ZONPEL_", at + 1)) {
      size_t end = at + 1;
      while (end < text.size() && ((text[end] >= 'A' && text[end] <= 'Z') || text[end] == '_'))
        ++end;
      if (end < text.size() && text[end] == '"') names.insert(text.substr(at + 1, end - at - 1));
    }
  }
  return names;
}

class Manual : public ::testing::TestWithParam<const char*> {
 protected:
  std::string text_ = ReadText(kSourceDir + "/" + GetParam());
};

TEST_P(Manual, DescribesEveryOptionOfTheUsage) {
  ASSERT_FALSE(text_.empty());
  const std::string letters = zonpel::testing::UsageOptionLetters();
  ASSERT_EQ(letters.size(), 11u);
  for (char letter : letters) {
    // An option's entry: a tag line such as ".B \-P" or ".BI \-B hex".
    bool found = false;
    for (const char* tag : {"\n.B \\-", "\n.BI \\-", "\n.BR \\-"}) {
      for (const char* after : {" ", "\n"}) {
        found = found || text_.find(tag + std::string(1, letter) + after) != std::string::npos;
      }
    }
    EXPECT_TRUE(found) << "no entry for -" << letter;
  }
  for (const char* word : {"\\-\\-help", "\\-\\-version", "\\-O"})
    EXPECT_NE(text_.find(word), std::string::npos) << word;
}

TEST_P(Manual, DescribesEveryEnvironmentVariable) {
  for (const std::string& name : Variables()) {
    // Under its own tag, as ".BI ZONPEL_DRIVE_ X" or ".B ZONPEL_CONSOLE".
    const bool perDrive = name.back() == '_';
    const std::string tag = perDrive ? "\n.BI " + name + " X\n" : "\n.B " + name + "\n";
    EXPECT_NE(text_.find(".TP" + tag), std::string::npos) << "no entry for " << name;
  }
}

// The text of the section whose heading is heading, up to the next one; empty when none.
std::string Section(const std::string& text, const std::string& heading) {
  const size_t at = text.find("\n.SH " + heading + "\n");
  if (at == std::string::npos) return "";
  const size_t end = text.find("\n.SH ", at + 1);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The headings of the sections that a test looks into, in the manual's language.
struct Headings {
  const char* files;
  const char* seeAlso;
};

Headings HeadingsOf(const std::string& manual) {
  if (manual.find("/ja/") != std::string::npos) {
    return {"\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB",   // ファイル
            "\xE9\x96\xA2\xE9\x80\xA3\xE9\xA0\x85\xE7\x9B\xAE"};  // 関連項目
  }
  return {"FILES", "SEE ALSO"};
}

// SEE ALSO names the tools that dump any file and read a FAT image's files.
TEST_P(Manual, SeeAlsoNamesTheToolsBesideIt) {
  const std::string seeAlso = Section(text_, HeadingsOf(GetParam()).seeAlso);
  ASSERT_FALSE(seeAlso.empty());
  for (const char* tool : {"xxd", "hexdump", "od", "mtools", "less", "iconv"}) {
    EXPECT_NE(seeAlso.find(".BR " + std::string(tool) + " (1)"), std::string::npos) << tool;
  }
}

// FILES names the file that -F alone writes, and where the copies of packed images go.
TEST_P(Manual, FilesNamesWhatZonpelWrites) {
  const std::string files = Section(text_, HeadingsOf(GetParam()).files);
  ASSERT_FALSE(files.empty());
  for (const char* entry : {".TP\n.IB X _DRIVE.DMP\n", "a_DRIVE.DMP", ".TP\n.I /tmp\n"}) {
    EXPECT_NE(files.find(entry), std::string::npos) << entry;
  }
}

// FILES names the catalog that zonpel's own text in Japanese comes from.
TEST_P(Manual, FilesNamesTheCatalog) {
  const std::string files = Section(text_, HeadingsOf(GetParam()).files);
  EXPECT_NE(files.find(".TP\n.I /usr/share/locale/ja/LC_MESSAGES/zonpel.mo\n"), std::string::npos);
}

TEST_P(Manual, CarriesTheProgramsVersion) {
  EXPECT_NE(text_.find("\"zonpel " ZONPEL_VERSION "\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, Manual, ::testing::ValuesIn(kManuals));

}  // namespace
