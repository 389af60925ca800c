// The option table: each row finds its words, names its letter in its usage and help lines,
// and is what the bash completion offers and what the manuals describe.
#include "main/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "main/commands.h"

namespace zonpel {
namespace {

const std::string kSourceDir = ZONPEL_SOURCE_DIR;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OptionTable, FindsEachOptionByItsWordForTheCommandsThatTakeIt) {
  const struct {
    const char* word;
    CommandSet command;
    const OptionRow* row;  // nullptr: no option of that command
  } cases[] = {
      {"-P", kDump, &kOptions[0]},
      {"/p", kDump, &kOptions[0]},
      {"-Pxyz", kDump, &kOptions[0]},
      {"-b12", kFind, &kOptions[1]},
      {"-E", kMap, &kOptions[2]},
      {"-l", kDump, &kOptions[3]},
      {"-0", kDump, &kOptions[5]},
      {"-O", kFind, &kOptions[5]},
      {"-o", kDump, &kOptions[5]},
      {"-2", kFind, &kOptions[7]},
      {"-f", kDump, &kOptions[8]},
      {"-g", kDump, &kOptions[10]},
      {"--picture", kMap, &kOptions[11]},
      {"--picture", kFind, nullptr},
      {"--picture", kDump, nullptr},
      {"-P", kMap, nullptr},
      {"-0", kMap, nullptr},
      {"-F", kFind, nullptr},
      {"-X", kDump, nullptr},
      {"-", kDump, nullptr},
      {"", kDump, nullptr},
      {"--p", kDump, nullptr},
      {"-\xD0", kDump, nullptr},  // 'p' with the high bit: no letter
  };
  for (const auto& c : cases) EXPECT_EQ(FindOption(c.word, c.command), c.row) << c.word;
}

TEST(OptionTable, ReadHexTakesAtMostItsDigitsAndCountsOtherCharactersAsZero) {
  const struct {
    const char* digits;
    size_t most;
    uint32_t value;
  } cases[] = {
      {"12345", 4, 0x1234},
      {"123456789", 8, 0x12345678},
      {"FFFFFFFF", 8, 0xFFFFFFFF},
      {"fG1", 8, 0xF01},
      {"", 8, 0},
      {"x", 4, 0},
      {"aBcDeF", 6, 0xABCDEF},
      {"1", 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadHex(c.digits, c.most), c.value) << c.digits;
}

TEST(OptionTable, ListsEachCommandsOptionsForItsSentences) {
  EXPECT_EQ(OptionList(kDump, true), "-P, -B, -E, -L, -C, -0, -O, -1, -2, -F, -D or -G");
  EXPECT_EQ(OptionList(kMap, false), "-B, -E, -L or --picture");
  EXPECT_EQ(OptionList(kFind, false), "-B, -E, -L, -0, -1 or -2");
}

// The fullwidth character of a usage line's option (after the minus sign 0x81 0x7C) as ASCII.
char UsageLetter(const char* usage) {
  const std::string line = usage;
  const size_t minus = line.find("\x81\x7C\x82");
  if (minus == std::string::npos) return '\0';
  const auto code = static_cast<unsigned char>(line[minus + 3]);
  if (code >= 0x60 && code <= 0x79) return static_cast<char>('A' + (code - 0x60));
  if (code >= 0x4F && code <= 0x58) return static_cast<char>('0' + (code - 0x4F));
  return '\0';
}

TEST(OptionTable, EachDumpRowNamesItsLetterInItsUsageAndHelpLines) {
  size_t helpWidth = 0;
  for (const OptionRow& row : kOptions) {
    if ((row.Commands & kDump) == 0) continue;
    SCOPED_TRACE(std::string("option ") + row.Letter);
    ASSERT_NE(row.Usage, nullptr);
    ASSERT_NE(row.Help, nullptr);
    ASSERT_NE(row.MeaningUtf8, nullptr);
    EXPECT_EQ(UsageLetter(row.Usage), row.Letter);
    EXPECT_EQ(std::string(row.Help).rfind(std::string("  -") + row.Letter, 0), 0u) << row.Help;
    // Every meaning starts in one column.
    if (helpWidth == 0) helpWidth = std::string(row.Help).size();
    EXPECT_EQ(std::string(row.Help).size(), helpWidth) << row.Help;
    // A value is shown right after the letter, as it is typed; a letter alone is followed
    // by a blank or by its alias.
    const std::string after = std::string(row.Help).substr(4);
    const bool shown = row.Value == ValueKind::Hex    ? after.rfind("hex ", 0) == 0
                       : row.Value == ValueKind::Name ? after.rfind("name ", 0) == 0
                                                      : after[0] == ' ' || after[0] == ',';
    EXPECT_TRUE(shown) << row.Help;
  }
}

// The completion offers the dump's option words as the table has them, in its order.
TEST(OptionTable, TheBashCompletionOffersTheDumpsOptions) {
  const std::string script = ReadText(kSourceDir + "/packaging/zonpel.bash");
  ASSERT_FALSE(script.empty());
  std::string words;
  for (const OptionRow& row : kOptions) {
    if ((row.Commands & kDump) == 0) continue;
    words += (words.empty() ? "" : " ") + std::string("-") + row.Letter;
  }
  EXPECT_NE(script.find("replies=(" + words + ")"), std::string::npos) << words;
}

// The completion offers every command, and after each command's drive its options as the
// table has them, in its order.
TEST(OptionTable, TheBashCompletionOffersEveryCommandWithItsOptions) {
  const std::string script = ReadText(kSourceDir + "/packaging/zonpel.bash");
  ASSERT_FALSE(script.empty());
  std::string commands;
  for (const CommandRow& command : kCommands) {
    commands += (commands.empty() ? "" : " ") + std::string(command.Word);
    std::string words;
    for (const OptionRow& row : kOptions) {
      if ((row.Commands & command.Set) == 0) continue;
      words += (words.empty() ? "" : " ") + OptionWord(row);
    }
    EXPECT_NE(script.find("  [" + std::string(command.Word) + "]=\"" + words + "\"\n"),
              std::string::npos)
        << command.Word << ": " << words;
  }
  EXPECT_NE(script.find("_zonpel_commands=(" + commands + ")\n"), std::string::npos) << commands;
}

// Both manuals have an entry for every option of every command, and name every command.
TEST(OptionTable, TheManualsDescribeEveryRowAndCommand) {
  for (const char* manual : {"man/zonpel.1", "man/ja/zonpel.1"}) {
    SCOPED_TRACE(manual);
    const std::string text = ReadText(kSourceDir + "/" + manual);
    ASSERT_FALSE(text.empty());
    for (const OptionRow& row : kOptions) {
      if (row.Long != nullptr) {
        EXPECT_NE(text.find("\\-\\-" + std::string(row.Long + 2)), std::string::npos) << row.Long;
        continue;
      }
      bool found = false;  // a tag line such as ".B \-P" or ".BI \-B hex"
      for (const char* tag : {"\n.B \\-", "\n.BI \\-", "\n.BR \\-"}) {
        for (const char* after : {" ", "\n"}) {
          found = found || text.find(tag + std::string(1, row.Letter) + after) != std::string::npos;
        }
      }
      EXPECT_TRUE(found) << "no entry for -" << row.Letter;
    }
    for (const CommandRow& command : kCommands) {
      EXPECT_NE(text.find("\n.B zonpel \\-\\-" + std::string(command.Word + 2) + "\n"),
                std::string::npos)
          << command.Word;
    }
  }
}

}  // namespace
}  // namespace zonpel
