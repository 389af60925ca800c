// The key wait and Ctrl-C on Windows: which console events end the wait, one byte of
// redirected input, and the control handler's way out.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "host_windows/console_sink.h"
#include "host_windows/interrupt.h"
#include "host_windows/keyboard.h"
#include "windows_test_support.h"

namespace {

using namespace zonpel;
using zonpel::testing::Pipe;

INPUT_RECORD Key(WORD virtualKey, wchar_t character, bool down) {
  INPUT_RECORD r = {};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  r.Event.KeyEvent.uChar.UnicodeChar = character;
  return r;
}

TEST(WindowsKeys, APressOfAnyKeyButAModifierEndsTheWait) {
  INPUT_RECORD mouse = {};
  mouse.EventType = MOUSE_EVENT;
  INPUT_RECORD resize = {};
  resize.EventType = WINDOW_BUFFER_SIZE_EVENT;
  struct Case {
    const char* what;
    INPUT_RECORD record;
    bool press;
  } cases[] = {
      {"a letter", Key('A', L'a', true), true},
      {"Enter", Key(VK_RETURN, L'\r', true), true},
      {"an arrow: one event for the whole key", Key(VK_DOWN, 0, true), true},
      {"a function key", Key(VK_F1, 0, true), true},
      {"a letter going up", Key('A', L'a', false), false},
      {"Shift alone", Key(VK_SHIFT, 0, true), false},
      {"Ctrl alone", Key(VK_CONTROL, 0, true), false},
      {"Alt alone", Key(VK_MENU, 0, true), false},
      {"Caps Lock", Key(VK_CAPITAL, 0, true), false},
      {"the mouse", mouse, false},
      {"a resize", resize, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsKeyPress(c.record), c.press) << c.what;
}

TEST(WindowsKeys, RedirectedInputGivesOneByteAndTheEndReturnsAtOnce) {
  Pipe pipe;
  pipe.Put("ab");
  pipe.CloseWrite();
  WaitForKey(pipe.read);
  EXPECT_EQ(pipe.ReadAll(), "b");
  // At the end of input the wait returns rather than blocking.
  WaitForKey(pipe.read);
  WaitForKey(pipe.read);
}

TEST(WindowsKeysDeathTest, CtrlCAndCtrlBreakEndWithStatusOneAndFlushNothing) {
  // The child process runs this test again from its start: the file's name, made unique by
  // the parent (another run of the tests may share the temporary folder), reaches the child in
  // the environment that it inherits.
  const char* kFileVariable = "ZONPEL_TEST_INTERRUPT_FILE";
  std::string path = EnvironmentUtf8(kFileVariable).value_or("");
  if (path.empty()) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path = Utf8FromWide(temp) + "zonpel-interrupt-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount64()) + ".txt";
    ASSERT_TRUE(
        SetEnvironmentVariableW(WideFromUtf8(kFileVariable).c_str(), WideFromUtf8(path).c_str()));
  }
  for (DWORD event : {DWORD{CTRL_C_EVENT}, DWORD{CTRL_BREAK_EVENT}, DWORD{CTRL_CLOSE_EVENT}}) {
    EXPECT_EXIT(
        {
          HANDLE h = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                 nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
          HandleSink sink(h);
          TextStream stream(sink);
          stream.Write("buffered\n");
          OnConsoleControl(event);
          stream.Flush();  // never reached
        },
        ::testing::ExitedWithCode(1), "")
        << event;
    EXPECT_EQ(zonpel::testing::ReadNamedFile(path), "") << event;
    DeleteFileW(WideFromUtf8(path).c_str());
  }
  SetEnvironmentVariableW(WideFromUtf8(kFileVariable).c_str(), nullptr);
}

TEST(WindowsKeys, OtherControlEventsAreLeftToWindows) {
  EXPECT_FALSE(OnConsoleControl(CTRL_LOGOFF_EVENT));
  EXPECT_FALSE(OnConsoleControl(CTRL_SHUTDOWN_EVENT));
}

}  // namespace
