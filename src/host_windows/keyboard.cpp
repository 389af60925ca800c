// The key wait over the console's input events, or over a plain read when standard input
// is no console.
#include "host_windows/keyboard.h"

#include "host_windows/interrupt.h"

namespace zonpel {

namespace {

bool IsModifierKey(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

void ReadOneByte(HANDLE input) {
  unsigned char key;
  DWORD got = 0;
  ReadFile(input, &key, 1, &got, nullptr);
}

}  // namespace

bool IsKeyPress(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT) return false;
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  return key.bKeyDown && !IsModifierKey(key.wVirtualKeyCode);
}

void WaitForKey(HANDLE input) {
  DWORD saved = 0;
  if (!GetConsoleMode(input, &saved)) {
    ReadOneByte(input);
    return;
  }
  // No line input and no echo; processed input stays so that Ctrl-C still interrupts.
  DWORD keyMode =
      (saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT;
  RememberConsoleMode(input, saved);
  SetConsoleMode(input, keyMode);
  FlushConsoleInputBuffer(input);  // type-ahead is dropped
  for (;;) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(input, &record, 1, &got) || got == 0) break;
    if (IsKeyPress(record)) break;
  }
  RestoreConsoleMode();
}

}  // namespace zonpel
