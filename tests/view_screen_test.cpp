// The view's screen and keys without a terminal: the bytes a change of cells writes, what
// a text from a disk turns into on screen, and the keys read from a terminal's bytes.
#include <gtest/gtest.h>

#include <string>

#include "view/keys.h"
#include "view/screen.h"

namespace zonpel {
namespace {

Screen Blank(int columns, int rows, ScreenEncoding encoding = ScreenEncoding::Utf8) {
  Screen screen(encoding, AmbiguousWidth::Narrow);
  screen.Resize(columns, rows);
  return screen;
}

TEST(ViewScreen, AFirstDrawClearsAndWritesOnlyWhatIsNotBlank) {
  Screen shown(ScreenEncoding::Utf8, AmbiguousWidth::Narrow);
  Screen next = Blank(10, 3);
  next.Text(1, 2, "ab");
  std::string out;
  DrawChanges(shown, next, out);
  EXPECT_EQ(out, "\x1B[0m\x1B[H\x1B[2J\x1B[2;3H\x1B[0mab");
  EXPECT_EQ(shown.RowText(1), "  ab      ");
}

TEST(ViewScreen, ADrawWritesOnlyTheCellsThatChanged) {
  Screen shown = Blank(20, 4), next = Blank(20, 4);
  shown.Text(2, 0, "0021 abcdef");
  next.Text(2, 0, "0022 abcdeX");
  std::string out;
  DrawChanges(shown, next, out);
  // One stretch from the first to the last changed cell of the row, nothing else.
  EXPECT_EQ(out, "\x1B[3;4H\x1B[0m2 abcdeX");
  out.clear();
  DrawChanges(shown, next, out);
  EXPECT_EQ(out, "");  // the same again: nothing to write
}

TEST(ViewScreen, ReverseVideoIsSetAndEndedAroundItsCells) {
  Screen shown = Blank(6, 2), next = Blank(6, 2);
  next.Text(0, 0, "ab", true);
  std::string out;
  DrawChanges(shown, next, out);
  EXPECT_EQ(out, "\x1B[1;1H\x1B[7mab\x1B[0m");
}

TEST(ViewScreen, AWideCharacterIsWrittenWhole) {
  Screen shown = Blank(8, 1), next = Blank(8, 1);
  shown.Text(0, 2, "\xE6\xBC\xA2");  // 漢, columns 2 and 3
  next.Text(0, 2, "\xE6\xBC\xA2");
  next.Text(0, 3, "x");  // over the right half: the whole character goes
  std::string out;
  DrawChanges(shown, next, out);
  EXPECT_EQ(out, "\x1B[1;3H\x1B[0m x");
  // And a wide character in place of two narrow ones starts at its left half.
  Screen before = Blank(8, 1), after = Blank(8, 1);
  before.Text(0, 0, "abcd");
  after.Text(0, 0, "ab\xE6\xBC\xA2");
  out.clear();
  DrawChanges(before, after, out);
  EXPECT_EQ(out, "\x1B[1;3H\x1B[0m\xE6\xBC\xA2");
}

TEST(ViewScreen, AnotherSizeDrawsAnew) {
  Screen shown = Blank(4, 2), next = Blank(5, 2);
  std::string out;
  DrawChanges(shown, next, out);
  EXPECT_EQ(out, "\x1B[0m\x1B[H\x1B[2J");
  EXPECT_EQ(shown.Columns(), 5);
}

// What text from outside (a name, a message) shows as: nothing of it can move the cursor,
// hide or overlay a character.
TEST(ViewScreen, TextFromOutsideIsShownFiltered) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"\x1B[2J", "\xEF\xBF\xBD[2J"},  // ESC
      {"a\x07"
       "b",
       "a\xEF\xBF\xBD"
       "b"},  // BEL
      {"\xC2\x9B"
       "1m",
       "\xEF\xBF\xBD"
       "1m"},  // CSI as C1
      {"a\xE2\x80\xAE"
       "b",
       "a\xEF\xBF\xBD"
       "b"},  // right-to-left override
      {"a\xE2\x80\x8B"
       "b",
       "a\xEF\xBF\xBD"
       "b"},                             // zero width space
      {"e\xCC\x81", "e\xEF\xBF\xBD"},    // a combining acute
      {"\xEE\x80\x80", "\xEF\xBF\xBD"},  // private use
      {"\xFF"
       "a",
       "\xEF\xBF\xBD"
       "a"},                                                     // no UTF-8
      {"\xE6\xBC\xA2\xE5\xAD\x97", "\xE6\xBC\xA2\xE5\xAD\x97"},  // 漢字 stays
  };
  for (const Case& c : cases) {
    Screen screen = Blank(12, 1);
    screen.Text(0, 0, c.text);
    std::string row = screen.RowText(0);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    EXPECT_EQ(row, c.shown) << c.text;
  }
}

TEST(ViewScreen, AWideCharacterThatWouldCrossTheEdgeIsLeftOut) {
  Screen screen = Blank(5, 1);
  EXPECT_EQ(screen.Text(0, 0, "abcd\xE6\xBC\xA2"), 5);
  EXPECT_EQ(screen.RowText(0), "abcd ");
  EXPECT_EQ(screen.Text(0, 0, "ab\xE6\xBC\xA2zz", false, 3), 3);  // cut at column 3 too
  EXPECT_EQ(screen.RowText(0), "ab d ");                          // what stood after the cut stays
}

TEST(ViewScreen, ShiftJisBytesShowAsTheConsoleShowsThem) {
  // A pair (漢), a narrow pair with its blank (±), a halfwidth katakana, a control byte,
  // a lone lead byte at the end.
  const uint8_t bytes[] = {0x8A, 0xBF, 0x81, 0x7D, 0xB1, 0x1B, 0x81};
  Screen utf8 = Blank(10, 1);
  utf8.ShiftJis(0, 0, bytes, sizeof bytes);
  EXPECT_EQ(utf8.RowText(0), "\xE6\xBC\xA2\xC2\xB1 \xEF\xBD\xB1.\xEF\xBF\xBD   ");
  Screen sjis = Blank(10, 1, ScreenEncoding::ShiftJis);
  sjis.ShiftJis(0, 0, bytes, sizeof bytes);
  std::string out;
  Screen shown = Blank(10, 1, ScreenEncoding::ShiftJis);
  DrawChanges(shown, sjis, out);
  // The bytes as they are, but the lone lead byte, which would take the next byte written.
  EXPECT_EQ(out, std::string("\x1B[1;1H\x1B[0m\x8A\xBF\x81\x7D\xB1.?"));
}

struct KeyCase {
  const char* bytes;
  bool final;
  size_t used;
  Key what;
  uint32_t code;
};

const KeyCase kKeyCases[] = {
    {"j", false, 1, Key::Char, 'j'},
    {"\x1B[A", false, 3, Key::Up, 0},
    {"\x1BOB", false, 3, Key::Down, 0},
    {"\x1B[1;5A", false, 6, Key::Up, 0},  // Ctrl-Up: an Up
    {"\x1B[5~", false, 4, Key::PageUp, 0},
    {"\x1B[6~", false, 4, Key::PageDown, 0},
    {"\x1B[H", false, 3, Key::Home, 0},
    {"\x1B[1~", false, 4, Key::Home, 0},
    {"\x1B[7~", false, 4, Key::Home, 0},
    {"\x1B[F", false, 3, Key::End, 0},
    {"\x1B[4~", false, 4, Key::End, 0},
    {"\x1B[8~", false, 4, Key::End, 0},
    {"\x1B[3~", false, 4, Key::Delete, 0},
    {"\x1B[15~", false, 5, Key::None, 0},  // F5: taken and dropped
    {"\x1B[[A", false, 4, Key::None, 0},   // the Linux console's F1
    {"\x1B[6", false, 0, Key::None, 0},    // cut short: wait for more
    {"\x1B[6", true, 3, Key::None, 0},     // nothing more came: dropped
    {"\x1B", false, 0, Key::None, 0},
    {"\x1B", true, 1, Key::Escape, 0},
    {"\x1Bq", false, 1, Key::Escape, 0},  // Escape, then q
    {"\r", false, 1, Key::Enter, 0},
    {"\n", false, 1, Key::Enter, 0},
    {"\t", false, 1, Key::Tab, 0},
    {"\x7F", false, 1, Key::Backspace, 0},
    {"\x08", false, 1, Key::Backspace, 0},
    {"\x03", false, 1, Key::Interrupt, 0},
    {"\x1A", false, 1, Key::None, 0},  // Ctrl-Z
    {"\xE6\xBC\xA2", false, 3, Key::Char, 0x6F22},
    {"\xE6\xBC", false, 0, Key::None, 0},
    {"\xE6\xBC", true, 2, Key::None, 0},
    {"\xFF", false, 1, Key::None, 0},
};

TEST(ViewKeysDecoding, EachSequenceIsItsKey) {
  for (const KeyCase& c : kKeyCases) {
    KeyPress key;
    size_t n = std::char_traits<char>::length(c.bytes);
    EXPECT_EQ(DecodeKey(reinterpret_cast<const uint8_t*>(c.bytes), n, c.final, key), c.used)
        << testing::PrintToString(std::string(c.bytes)) << " final " << c.final;
    if (c.used == 0) continue;
    EXPECT_EQ(key.What, c.what) << testing::PrintToString(std::string(c.bytes));
    if (c.what == Key::Char) {
      EXPECT_EQ(key.Code, c.code);
    }
  }
}

}  // namespace
}  // namespace zonpel
