// The command line: option words into settings, hexadecimal values, the drive index, the -F
// file opened before every other check, and the usage and banner texts byte for byte.
#include "main/command_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/texts.h"
#include "fake_dos.h"
#include "test_support.h"

namespace zonpel {
namespace {

using testing::FakeDos;

// \nＤｉｓｋ Ｄｕｍｐ  ぞんぺる  Ｖｅｒ １.２\tＢｙ Ｋｅｌｖａｒｏ (Quendrel)\n\n
const std::string kBannerBytes =
    "\n\x82\x63\x82\x89\x82\x93\x82\x8B \x82\x63\x82\x95\x82\x8D\x82\x90  \x82\xBC\x82\xF1\x82"
    "\xD8\x82\xE9  \x82\x75\x82\x85\x82\x92 \x82\x50.\x82\x51\t\x82\x61\x82\x99 \x82\x6A\x82\x85"
    "\x82\x8C\x82\x96\x82\x81\x82\x92\x82\x8F (Quendrel)\n\n";

using testing::kCannotCreateBytes;
using testing::kUsageBytes;

// One run of ZonpelMain over a fake DOS that has no drive at all, so that a valid
// command line ends in the geometry refusal with the settings as the words left them.
struct CommandRun {
  FakeDos dos;
  RunState run{dos};
  std::vector<std::string> words;
  std::vector<char*> argv;
  int status = -1;

  explicit CommandRun(std::vector<std::string> w) : words(std::move(w)) {
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
  }
  void Main() { status = ZonpelMain(run, static_cast<int>(words.size()), argv.data()); }
  bool UsagePrinted() { return dos.ConsoleBytes().find(kUsageBytes) != std::string::npos; }
  // The pass began: the drive was asked for (normal mode) or read (forced mode).
  bool PassBegan() const { return !dos.spaceQueries.empty() || !dos.reads.empty(); }
};

std::unique_ptr<CommandRun> Start(std::vector<std::string> words) {
  auto r = std::make_unique<CommandRun>(std::move(words));
  r->Main();
  return r;
}

struct OptionCase {
  std::vector<std::string> options;  // after "zonpel A:"
  bool valid = true;
  uint8_t pageMode = 0;
  uint16_t firstSector = 0;
  uint16_t lastSector = 0;
  uint16_t sectorCount = 0;
  uint16_t cellWidth = 1;
  CharCode code = CharCode::ShiftJis;
  std::string outputFileName = "";
  uint8_t statusMode = 0;
  uint8_t forcedMode = 0;
};

TEST(CommandLine, OptionWordsSetTheirFields) {
  const OptionCase cases[] = {
      {.options = {}},
      {.options = {"-P"}, .pageMode = 1},
      {.options = {"/p"}, .pageMode = 1},
      {.options = {"+P"}, .pageMode = 1},
      {.options = {"-B12345"}, .firstSector = 0x1234},
      {.options = {"-B1G"}, .firstSector = 0x10},
      {.options = {"-B"}},
      {.options = {"-Bxyz"}},
      {.options = {"-bff"}, .firstSector = 0xFF},
      {.options = {"-B10", "-B20"}, .firstSector = 0x20},
      {.options = {"-EaBcD"}, .lastSector = 0xABCD},
      {.options = {"-eFFFF"}, .lastSector = 0xFFFF},
      {.options = {"-L20"}, .sectorCount = 0x20},
      {.options = {"-l1"}, .sectorCount = 1},
      {.options = {"-C"}, .cellWidth = 4},
      {.options = {"xc"}, .cellWidth = 4},
      {.options = {"-0"}, .code = CharCode::Ascii},
      {.options = {"-O"}, .code = CharCode::Ascii},
      {.options = {"-o"}, .code = CharCode::Ascii},
      {.options = {"-0", "-2"}, .code = CharCode::Jis},
      {.options = {"-2", "-1"}, .code = CharCode::ShiftJis},
      {.options = {"-D"}, .statusMode = 1},
      {.options = {"-d"}, .statusMode = 1},
      {.options = {"-G"}, .forcedMode = 1},
      {.options = {"-g", "-D"}, .statusMode = 1, .forcedMode = 1},
      {.options = {"-FOUT.TXT"}, .outputFileName = "OUT.TXT"},
      {.options = {"-F"}, .outputFileName = "A_DRIVE.DMP"},
      // A value in a word of its own is an option word of its own.
      {.options = {"-B", "1A"}, .valid = false},
      {.options = {"-L", "10"}, .code = CharCode::Ascii},
      // Unknown letters, a lone character and an empty word; later words still count.
      {.options = {"-X"}, .valid = false},
      {.options = {"-"}, .valid = false},
      {.options = {""}, .valid = false},
      {.options = {"-3"}, .valid = false},
      {.options = {"-X", "-P", "-B7"}, .valid = false, .pageMode = 1, .firstSector = 7},
  };
  for (const OptionCase& c : cases) {
    std::vector<std::string> words = {"zonpel", "A:"};
    words.insert(words.end(), c.options.begin(), c.options.end());
    auto r = Start(words);
    std::string label = ::testing::PrintToString(c.options);
    const DumpSettings& s = r->run.Settings;
    EXPECT_EQ(r->status, 1) << label;  // the usage, or the refused drive
    EXPECT_EQ(r->UsagePrinted(), !c.valid) << label;
    EXPECT_EQ(r->PassBegan(), c.valid) << label;
    EXPECT_EQ(s.PageMode, c.pageMode) << label;
    EXPECT_EQ(s.FirstSector, c.firstSector) << label;
    EXPECT_EQ(s.LastSector, c.lastSector) << label;
    EXPECT_EQ(s.SectorCount, c.sectorCount) << label;
    EXPECT_EQ(s.CellWidth, c.cellWidth) << label;
    EXPECT_EQ(s.Code, c.code) << label;
    EXPECT_EQ(std::string(s.OutputFileName), c.outputFileName) << label;
    EXPECT_EQ(s.StatusMode, c.statusMode) << label;
    EXPECT_EQ(s.ForcedMode, c.forcedMode) << label;
  }
}

TEST(CommandLine, ParseHexValueReadsAtMostFourDigitsFromTheThirdCharacter) {
  const struct {
    const char* word;
    uint16_t value;
  } cases[] = {
      {"-B12345", 0x1234},
      {"-B1G", 0x10},
      {"-B", 0},
      {"-Bxyz", 0},
      {"-bff", 0xFF},
      {"-BFFFF", 0xFFFF},
      {"-BaF9", 0xAF9},
      {"-Bg1", 0x01},
      {"-B\xFF"
       "1",
       0x01},
      {"-", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHexValue(c.word), c.value) << c.word;
}

TEST(CommandLine, DriveIndexComesFromTheFirstCharacterAlone) {
  const struct {
    const char* word;
    uint8_t index;
  } cases[] = {
      {"A", 0},    {"a:", 0},   {"A:\\", 0}, {"Z:", 25}, {"z", 25},   {"c:", 2},
      {"[", 26},   {"{", 26},  // 26 is not folded: the bound is 26, not 25
      {"\\", 251}, {"-P", 204}, {"`", 255},  {"@", 223}, {"1:", 208}, {"\xFF", 0x9E},
  };
  for (const auto& c : cases) EXPECT_EQ(DriveIndexOf(c.word), c.index) << c.word;
}

TEST(CommandLine, DriveIndexReachesTheDriveQuery) {
  // The query numbers drives from 1, as an 8-bit sum: index 255 asks the current drive, 0.
  const struct {
    const char* word;
    uint8_t index;
    uint8_t asked;
  } cases[] = {{"a:", 0, 1}, {"Z", 25, 26}, {"-P", 204, 205}, {"`", 255, 0}};
  for (const auto& c : cases) {
    auto r = Start({"zonpel", c.word});
    EXPECT_EQ(r->run.Settings.DriveIndex, c.index) << c.word;
    EXPECT_EQ(r->dos.spaceQueries, std::vector<uint8_t>{c.asked}) << c.word;
    EXPECT_EQ(r->status, 1) << c.word;  // the fake has no drive
  }
}

TEST(CommandLine, BannerBytes) { EXPECT_EQ(std::string(kBanner), kBannerBytes); }

TEST(CommandLine, NoWordsPrintsTheUsageAlone) {
  auto r = Start({"zonpel"});
  EXPECT_EQ(r->status, 1);
  EXPECT_EQ(r->dos.ConsoleBytes(), kUsageBytes);
  EXPECT_TRUE(r->dos.openedNames.empty());
  EXPECT_FALSE(r->PassBegan());
}

TEST(CommandLine, UnknownOptionPrintsTheUsageAndNothingElse) {
  auto r = Start({"zonpel", "A:", "-P", "-X"});
  EXPECT_EQ(r->status, 1);
  EXPECT_EQ(r->dos.ConsoleBytes(), kUsageBytes);
  EXPECT_FALSE(r->PassBegan());
}

TEST(CommandLine, FileIsCreatedBeforeTheUsage) {
  // Either order: every word is applied before the check.
  for (auto words : {std::vector<std::string>{"zonpel", "A:", "-FOUT.TXT", "-X"},
                     std::vector<std::string>{"zonpel", "A:", "-X", "-FOUT.TXT"}}) {
    auto r = Start(words);
    EXPECT_EQ(r->status, 1);
    EXPECT_EQ(r->dos.openedNames, std::vector<std::string>{"OUT.TXT"});
    EXPECT_EQ(r->dos.FileBytes("OUT.TXT"), "");
    EXPECT_EQ(r->dos.ConsoleBytes(), kUsageBytes);  // the usage never goes to the file
  }
}

TEST(CommandLine, FileThatCannotBeCreatedEndsTheRunWithItsMessageAlone) {
  // Not even the usage check follows, and the drive is never asked for.
  for (auto words : {std::vector<std::string>{"zonpel", "A:", "-FOUT.TXT", "-X"},
                     std::vector<std::string>{"zonpel", "A:", "-FOUT.TXT"}}) {
    auto r = std::make_unique<CommandRun>(words);
    r->dos.failOpen = true;
    r->Main();
    EXPECT_EQ(r->status, 1);
    EXPECT_EQ(r->dos.ConsoleBytes(), kCannotCreateBytes);
    EXPECT_FALSE(r->PassBegan());
  }
}

TEST(CommandLine, LaterFileWordWinsAndOnlyItsFileIsCreated) {
  auto r = Start({"zonpel", "A:", "-FONE", "-FTWO"});
  EXPECT_EQ(r->dos.openedNames, std::vector<std::string>{"TWO"});
  EXPECT_NE(r->run.Settings.DumpOutput, &r->dos.Console());
}

TEST(CommandLine, DefaultFileNameTakesTheDriveWordsFirstCharacterAsTyped) {
  const struct {
    const char* drive;
    const char* option;
    const char* name;
  } cases[] = {
      {"c:", "-F", "c_DRIVE.DMP"}, {"C:", "-f", "C_DRIVE.DMP"}, {"`", "/F", "`_DRIVE.DMP"}};
  for (const auto& c : cases) {
    auto r = Start({"zonpel", c.drive, c.option});
    EXPECT_EQ(r->dos.openedNames, std::vector<std::string>{c.name}) << c.drive;
    EXPECT_EQ(r->run.Settings.OutputFileName, r->run.Settings.DefaultFileName) << c.drive;
  }
}

TEST(CommandLine, FileNameIsUsedInPlaceWithoutLengthLimit) {
  std::string name(300, 'n');
  auto r = Start({"zonpel", "A:", "-F" + name});
  EXPECT_EQ(r->dos.openedNames, std::vector<std::string>{name});
  EXPECT_EQ(r->run.Settings.OutputFileName, r->argv[2] + 2);
}

TEST(CommandLine, DumpOutputIsTheConsoleUnlessAFileIsOpened) {
  auto plain = Start({"zonpel", "A:"});
  EXPECT_EQ(plain->run.Settings.DumpOutput, &plain->dos.Console());
  EXPECT_TRUE(plain->dos.openedNames.empty());
  auto withFile = Start({"zonpel", "A:", "-FOUT.TXT"});
  EXPECT_NE(withFile->run.Settings.DumpOutput, &withFile->dos.Console());
  EXPECT_NE(withFile->run.Settings.DumpOutput, nullptr);
}

}  // namespace
}  // namespace zonpel
