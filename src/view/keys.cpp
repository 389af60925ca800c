// Key decoding: CSI and SS3 sequences, UTF-8 characters, the control keys.
#include "view/keys.h"

#include "text/utf8.h"

namespace zonpel {

namespace {

constexpr uint8_t kEscape = 0x1B;

// The key of a CSI sequence's final byte, or of "~" with its first number.
Key CsiKey(uint8_t final, unsigned number) {
  switch (final) {
    case 'A':
      return Key::Up;
    case 'B':
      return Key::Down;
    case 'C':
      return Key::Right;
    case 'D':
      return Key::Left;
    case 'H':
      return Key::Home;
    case 'F':
      return Key::End;
    case '~':
      switch (number) {
        case 1:
        case 7:
          return Key::Home;
        case 4:
        case 8:
          return Key::End;
        case 3:
          return Key::Delete;
        case 5:
          return Key::PageUp;
        case 6:
          return Key::PageDown;
        default:
          return Key::None;
      }
    default:
      return Key::None;
  }
}

}  // namespace

size_t DecodeKey(const uint8_t* bytes, size_t size, bool final, KeyPress& key) {
  key = {};
  if (size == 0) return 0;
  uint8_t b = bytes[0];
  if (b == kEscape) {
    if (size == 1) {
      if (!final) return 0;
      key.What = Key::Escape;
      return 1;
    }
    if (bytes[1] == '[' || bytes[1] == 'O') {
      size_t i = 2;
      // The Linux console's F1 to F5: ESC [ [ and a letter.
      if (bytes[1] == '[' && i < size && bytes[i] == '[') {
        if (size < 4) return final ? size : 0;
        return 4;
      }
      unsigned number = 0;
      bool first = true;
      for (; i < size; ++i) {
        uint8_t c = bytes[i];
        if (c >= '0' && c <= '9') {
          if (first) number = number * 10 + (c - '0');
          if (number > 999) number = 999;
          continue;
        }
        if (c == ';') {
          first = false;  // the modifiers after the number are not told apart
          continue;
        }
        if (c >= 0x20 && c <= 0x3F) continue;
        if (c >= 0x40 && c <= 0x7E) {
          key.What = CsiKey(c, number);
          return i + 1;
        }
        // Not a sequence after all: the ESC alone is the key.
        key.What = Key::Escape;
        return 1;
      }
      return final ? size : 0;  // cut short: dropped once nothing more comes
    }
    // Alt with a key, or ESC and a key typed fast: the Escape key, then that key.
    key.What = Key::Escape;
    return 1;
  }
  switch (b) {
    case '\r':
    case '\n':
      key.What = Key::Enter;
      return 1;
    case '\t':
      key.What = Key::Tab;
      return 1;
    case 0x08:
    case 0x7F:
      key.What = Key::Backspace;
      return 1;
    case 0x03:
      key.What = Key::Interrupt;
      return 1;
    default:
      break;
  }
  if (b < 0x20) return 1;  // another control key: Key::None
  size_t n = Utf8Length(b);
  if (n > 1) {
    if (size < n) return final ? size : 0;
    uint32_t cp = 0;
    if (Utf8CharAt(bytes, n, cp) == n) {
      key.What = Key::Char;
      key.Code = cp;
      return n;
    }
    return 1;
  }
  key.What = b < 0x80 ? Key::Char : Key::None;
  key.Code = b;
  return 1;
}

}  // namespace zonpel
