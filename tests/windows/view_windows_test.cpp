// --view on Windows: the console's key records turned into the bytes the view's key decoder
// reads, each the key of the view's table; and the view refused where no console is.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "host_windows/terminal.h"
#include "view/keys.h"
#include "windows_program.h"
#include "windows_test_support.h"

namespace {

using namespace zonpel;
using zonpel::testing::RunWindowsProgram;
using zonpel::testing::ScratchFolder;
using zonpel::testing::WindowsRun;
using zonpel::testing::WindowsSourcePath;

KEY_EVENT_RECORD Record(WORD virtualKey, wchar_t character, bool down = true) {
  KEY_EVENT_RECORD r = {};
  r.bKeyDown = down;
  r.wRepeatCount = 1;
  r.wVirtualKeyCode = virtualKey;
  r.uChar.UnicodeChar = character;
  return r;
}

TEST(WindowsView, EachKeyRecordIsTheKeyOfTheView) {
  struct Case {
    const char* what;
    KEY_EVENT_RECORD record;
    Key key;
    uint32_t code;
  } cases[] = {
      {"Up", Record(VK_UP, 0), Key::Up, 0},
      {"Down", Record(VK_DOWN, 0), Key::Down, 0},
      {"PgUp", Record(VK_PRIOR, 0), Key::PageUp, 0},
      {"PgDn", Record(VK_NEXT, 0), Key::PageDown, 0},
      {"Home", Record(VK_HOME, 0), Key::Home, 0},
      {"End", Record(VK_END, 0), Key::End, 0},
      {"j", Record('J', L'j'), Key::Char, 'j'},
      {"]", Record(VK_OEM_6, L']'), Key::Char, ']'},
      {"a kanji from the IME", Record(0, L'\x6F22'), Key::Char, 0x6F22},
      {"Enter", Record(VK_RETURN, L'\r'), Key::Enter, 0},
      {"Tab", Record(VK_TAB, L'\t'), Key::Tab, 0},
      {"Backspace", Record(VK_BACK, L'\b'), Key::Backspace, 0},
      {"Ctrl-C, with processed input off", Record('C', L'\x03'), Key::Interrupt, 0},
  };
  for (const Case& c : cases) {
    uint8_t bytes[8];
    size_t n = KeyBytesOf(c.record, bytes);
    ASSERT_GT(n, 0u) << c.what;
    KeyPress key;
    EXPECT_EQ(DecodeKey(bytes, n, false, key), n) << c.what;
    EXPECT_EQ(key.What, c.key) << c.what;
    if (c.key == Key::Char) {
      EXPECT_EQ(key.Code, c.code) << c.what;
    }
  }
  // Escape is the key once nothing follows it.
  uint8_t bytes[8];
  size_t n = KeyBytesOf(Record(VK_ESCAPE, L'\x1B'), bytes);
  KeyPress key;
  EXPECT_EQ(DecodeKey(bytes, n, false, key), 0u);
  EXPECT_EQ(DecodeKey(bytes, n, true, key), 1u);
  EXPECT_EQ(key.What, Key::Escape);
}

TEST(WindowsView, ReleasesAndModifiersBringNoKey) {
  uint8_t bytes[8];
  EXPECT_EQ(KeyBytesOf(Record('J', L'j', false), bytes), 0u);
  EXPECT_EQ(KeyBytesOf(Record(VK_SHIFT, 0), bytes), 0u);
  EXPECT_EQ(KeyBytesOf(Record(VK_CONTROL, 0), bytes), 0u);
  EXPECT_EQ(KeyBytesOf(Record(VK_F5, 0), bytes), 0u);
}

TEST(WindowsView, IsRefusedWhereNoConsoleIs) {
  ScratchFolder dir;
  WindowsRun run = RunWindowsProgram(
      {"--view", "A:"}, {"ZONPEL_DRIVE_A=" + WindowsSourcePath("tests/fixtures/map/map12.img")},
      dir.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("--view needs a terminal"), std::string::npos) << run.err;
}

}  // namespace
