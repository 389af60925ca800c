// FitColumns and FitShiftJisColumns: a line cut to a terminal's columns, never in the middle
// of a character.
#include "text/fit_columns.h"

#include <gtest/gtest.h>

#include <string>

namespace zonpel {
namespace {

TEST(FitColumns, CutsAfterTheCharactersThatFit) {
  const struct {
    std::string text;
    size_t columns;
    std::string fitted;
    size_t used;
  } cases[] = {
      {"copying: 1 of 9", 80, "copying: 1 of 9", 15},
      {"copying: 1 of 9", 7, "copying", 7},
      // コピー: each of the three two columns wide; the third does not fit in 5.
      {"\xE3\x82\xB3\xE3\x83\x94\xE3\x83\xBC:", 5, "\xE3\x82\xB3\xE3\x83\x94", 4},
      {"\xE3\x82\xB3\xE3\x83\x94\xE3\x83\xBC:", 7, "\xE3\x82\xB3\xE3\x83\x94\xE3\x83\xBC:", 7},
      // ｶ (halfwidth) one column; ※ (ambiguous) taken as two.
      {"\xEF\xBD\xB6\xE2\x80\xBB", 2, "\xEF\xBD\xB6", 1},
      {"", 3, "", 0},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(FitColumns(text, c.columns), c.used) << c.text;
    EXPECT_EQ(text, c.fitted) << c.text;
  }
}

TEST(FitColumns, AShiftJisPairIsNeverCut) {
  const struct {
    std::string text;
    size_t columns;
    std::string fitted;
  } cases[] = {
      {"ab\x83\x52", 3, "ab"},  // コ needs columns 3 and 4
      {"ab\x83\x52", 4, "ab\x83\x52"},
      {"a\xB6\xE0\x40", 3, "a\xB6"},  // ｶ one byte, then a pair of lead 0xE0
      {"a\xB6\xE0\x40", 4, "a\xB6\xE0\x40"},
      {"a\x83", 5, "a"},  // a lead byte with no trail
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(FitShiftJisColumns(text, c.columns), c.fitted.size());
    EXPECT_EQ(text, c.fitted);
  }
}

}  // namespace
}  // namespace zonpel
