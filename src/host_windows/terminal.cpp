// The view's console: input records turned into the bytes of the keys, UTF-8 written as
// UTF-16 with virtual terminal processing on, and the modes put back on every way out
// (host_windows/interrupt.h).
#include "host_windows/terminal.h"

#include <string>

#include "host_windows/interrupt.h"
#include "host_windows/wide_text.h"
#include "text/utf8.h"

namespace zonpel {

namespace {

// Turns console key records into a terminal's byte sequences and writes UTF-8 text to the console
// as UTF-16. Enter saves both console modes and switches them, Wait and Write then carry keys and
// text, and Leave, which the destructor also calls, puts the console back. Wait passes key records
// to KeyBytesOf, which uses Copy for the named keys and EncodeUtf8 for characters.
size_t Copy(const char* sequence, uint8_t* out) {
  size_t n = 0;
  for (; sequence[n] != '\0'; ++n) out[n] = static_cast<uint8_t>(sequence[n]);
  return n;
}

class WindowsTerminal : public Terminal {
 public:
  WindowsTerminal(HANDLE in, HANDLE out, bool ambiguousWide)
      : in_(in), out_(out), wide_(ambiguousWide) {}
  ~WindowsTerminal() override { Leave(); }

  bool IsTerminal() override {
    DWORD mode = 0;
    return GetConsoleMode(in_, &mode) && GetConsoleMode(out_, &mode);
  }
  bool TakesUtf8() override { return true; }
  bool AmbiguousWide() override { return wide_; }

  bool Enter() override {
    // A second call must not read the modes again: it would save the changed ones as those to
    // restore.
    if (entered_) return true;
    if (!GetConsoleMode(in_, &savedIn_) || !GetConsoleMode(out_, &savedOut_)) return false;
    // Keys one by one, unechoed, Ctrl-C as a key; resizes as events.
    DWORD inMode = (savedIn_ & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                   ENABLE_PROCESSED_INPUT)) |
                   ENABLE_WINDOW_INPUT;
    DWORD outMode = savedOut_ | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    // Tried before anything is remembered, so a refusal leaves both modes as they were and
    // entered_ false.
    if (!SetConsoleMode(out_, outMode)) return false;  // a console without the sequences
    RememberScreen(out_, savedOut_);
    RememberConsoleMode(in_, savedIn_);
    // Set before the screen sequence is written, so that Leave still restores the console when
    // that write fails.
    entered_ = true;
    SetConsoleMode(in_, inMode);
    return Write(kEnterScreen, sizeof kEnterScreen - 1);
  }

  void Leave() override {
    if (!entered_) return;
    entered_ = false;
    RestoreConsoleMode();  // the screen's leave sequence, then both modes
  }

  void Size(int& columns, int& rows) override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(out_, &info)) {
      // The window's edges are inclusive: Left 0 and Right 119 make 120 columns.
      columns = info.srWindow.Right - info.srWindow.Left + 1;
      rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    }
    // When the query fails, the caller's own values stand if both are positive.
    if (columns <= 0 || rows <= 0) {
      columns = 80;
      rows = 25;
    }
  }

  // Each call converts on its own, so data must not end inside a UTF-8 character.
  bool Write(const char* data, size_t size) override {
    std::wstring wide = WideFromUtf8(std::string(data, size));
    const wchar_t* p = wide.data();
    size_t left = wide.size();
    while (left > 0) {
      DWORD piece = left > 8192 ? 8192 : static_cast<DWORD>(left);
      DWORD written = 0;
      // The console may take less than the piece, so the loop advances by written; zero counts as
      // failure, or the loop would never end.
      if (!WriteConsoleW(out_, p, piece, &written, nullptr) || written == 0) return false;
      p += written;
      left -= written;
    }
    return true;
  }

  TerminalEvent Wait(uint8_t* buffer, size_t size, size_t& got, int ms) override {
    got = 0;
    for (;;) {
      DWORD waited = WaitForSingleObject(in_, ms < 0 ? INFINITE : static_cast<DWORD>(ms));
      if (waited == WAIT_TIMEOUT) return TerminalEvent::Timeout;
      if (waited != WAIT_OBJECT_0) return TerminalEvent::Closed;
      INPUT_RECORD records[32];
      DWORD count = 0;
      if (!ReadConsoleInputW(in_, records, 32, &count)) return TerminalEvent::Closed;
      bool resized = false;
      for (DWORD i = 0; i < count; ++i) {
        if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) resized = true;
        if (records[i].EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        // The longest named sequence has four bytes, and one UTF-16 unit needs at most three in
        // UTF-8.
        uint8_t bytes[8];
        size_t n = KeyBytesOf(key, bytes);
        // A held key can arrive as one record with a count: Up with wRepeatCount 3 adds nine
        // bytes. A count of 0 is taken as 1.
        for (WORD r = 0; n > 0 && r < (key.wRepeatCount > 0 ? key.wRepeatCount : 1); ++r) {
          if (got + n > size) break;
          for (size_t k = 0; k < n; ++k) buffer[got++] = bytes[k];
        }
      }
      if (got > 0) return TerminalEvent::Keys;
      if (resized) return TerminalEvent::Resize;
      // Only releases and other events: wait again.
    }
  }

 private:
  HANDLE in_, out_;
  bool wide_;
  bool entered_ = false;
  DWORD savedIn_ = 0, savedOut_ = 0;
};

}  // namespace

size_t KeyBytesOf(const KEY_EVENT_RECORD& key, uint8_t* out) {
  if (!key.bKeyDown) return 0;
  switch (key.wVirtualKeyCode) {
    case VK_UP:
      return Copy("\x1B[A", out);
    case VK_DOWN:
      return Copy("\x1B[B", out);
    case VK_RIGHT:
      return Copy("\x1B[C", out);
    case VK_LEFT:
      return Copy("\x1B[D", out);
    case VK_PRIOR:
      return Copy("\x1B[5~", out);
    case VK_NEXT:
      return Copy("\x1B[6~", out);
    case VK_HOME:
      return Copy("\x1B[H", out);
    case VK_END:
      return Copy("\x1B[F", out);
    case VK_DELETE:
      return Copy("\x1B[3~", out);
    default:
      break;
  }
  // With processed input off, Ctrl-C arrives here as character 3 and becomes that one byte.
  wchar_t c = key.uChar.UnicodeChar;
  if (c == 0) return 0;  // Shift, Ctrl or another key with no character
  // Half a surrogate pair has no character of its own here.
  uint32_t cp = (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c;
  return EncodeUtf8(cp, out);
}

std::unique_ptr<Terminal> MakeHostTerminal(HANDLE in, HANDLE out, bool ambiguousWide) {
  return std::make_unique<WindowsTerminal>(in, out, ambiguousWide);
}

}  // namespace zonpel
