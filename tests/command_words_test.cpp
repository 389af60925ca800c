// ForEachCommandWord over a command's words after its drive: which words are options, which
// operands, and where the reading stops, for a command that takes operands and one that
// takes none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/options.h"

namespace zonpel {
namespace {

// The visits as "F:-Fz" for an option (its letter) and "=word" for an operand, and the index
// that the reading returned; a visit of stopAt returns false.
std::string Read(std::vector<std::string> words, CommandSet command, Operands operands,
                 const char* stopAt = nullptr) {
  std::vector<char*> argv = {const_cast<char*>("zonpel"), const_cast<char*>("--cmd"),
                             const_cast<char*>("A:")};
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::string seen;
  const int stop = ForEachCommandWord(
      static_cast<int>(argv.size() - 1), argv.data(), command,
      [&](const char* w, const OptionRow* row, int index) {
        EXPECT_EQ(argv[index], w);
        seen += row == nullptr ? "=" + std::string(w) : std::string(1, row->Letter) + ":" + w;
        seen += " ";
        return stopAt == nullptr || std::string(w) != stopAt;
      },
      operands);
  return seen + "-> " + std::to_string(stop);
}

TEST(CommandWords, OptionsOperandsAndWhereTheReadingStops) {
  const struct {
    std::vector<std::string> words;
    CommandSet command;
    Operands operands;
    const char* read;
  } cases[] = {
      // --copy: operands before and after "--"; after it, every word is one.
      {{"-a", "/X", "--", "-Fz", "--"}, kCopy, Operands::Taken, "A:-a =/X =-Fz =-- -> 0"},
      {{"/X", "-ab", "/Y"}, kCopy, Operands::Taken, "=/X -> 4"},  // a flag is the whole word
      {{"-Q"}, kCopy, Operands::Taken, "-> 3"},
      {{""}, kCopy, Operands::Taken, "= -> 0"},
      // --raw: no operand at all, "--" included.
      {{"-B1", "-Fx.img"}, kRaw, Operands::None, "B:-B1 F:-Fx.img -> 0"},
      {{"-B1", "--", "-E2"}, kRaw, Operands::None, "B:-B1 -> 4"},
      {{"x.img"}, kRaw, Operands::None, "-> 3"},
      {{""}, kRaw, Operands::None, "-> 3"},
      {{"-C"}, kRaw, Operands::None, "-> 3"},  // an option of other commands only
      {{}, kInfo, Operands::None, "-> 0"},
  };
  for (const auto& c : cases) {
    std::string words;
    for (const std::string& w : c.words) words += "[" + w + "]";
    EXPECT_EQ(Read(c.words, c.command, c.operands), c.read) << words;
  }
}

TEST(CommandWords, AVisitThatSaysNoStopsTheReadingAtItsWord) {
  EXPECT_EQ(Read({"/X", "/Y", "/Z"}, kCopy, Operands::Taken, "/Y"), "=/X =/Y -> 4");
  EXPECT_EQ(Read({"-Fa", "-B1"}, kRaw, Operands::None, "-Fa"), "F:-Fa -> 3");
}

}  // namespace
}  // namespace zonpel
