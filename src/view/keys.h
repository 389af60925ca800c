// The keys of the view from the bytes a terminal sends: letters as themselves, the arrows,
// PgUp/PgDn, Home/End and Delete from their escape sequences (xterm, VT220, the Linux
// console, and the sequences the Windows host makes of its console's key records).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zonpel {

enum class Key : uint8_t {
  None,  // a sequence of no key the view knows, taken and dropped
  Char,  // a character (Code holds it; Tab, Enter, Backspace and Ctrl-C as their own keys)
  Up,
  Down,
  Left,
  Right,
  PageUp,
  PageDown,
  Home,
  End,
  Delete,
  Enter,
  Tab,
  Backspace,
  Escape,
  Interrupt,  // Ctrl-C
};

struct KeyPress {
  Key What = Key::None;
  uint32_t Code = 0;  // Key::Char: the character (UTF-8 decoded; a byte that is none as is)
};

// Reads the first key of the size bytes at bytes into key; returns the bytes it took, 0
// when they are the start of a key still cut short. final: nothing more is coming at once,
// so a lone ESC is the Escape key and a cut sequence is dropped.
size_t DecodeKey(const uint8_t* bytes, size_t size, bool final, KeyPress& key);

}  // namespace zonpel
