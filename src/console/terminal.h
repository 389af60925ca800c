// The terminal of a full-screen run (--view): its size, the keys as typed, the bytes that
// draw, and everything put back on every way out. Each host implements it over its own
// console; tests drive the view through a pseudo-terminal.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zonpel {

// What Wait brought.
enum class TerminalEvent : uint8_t {
  Keys,     // bytes of keys, as a terminal sends them (escape sequences for arrows...)
  Resize,   // the terminal has another size
  Timeout,  // nothing within the time given
  Closed,   // the end of input, or a read that failed
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Whether standard input and standard output are both a terminal.
  virtual bool IsTerminal() = 0;

  // Whether the terminal takes UTF-8 (else Shift_JIS bytes as they are), and whether it
  // draws East Asian ambiguous characters two columns wide: as the console chose them.
  virtual bool TakesUtf8() = 0;
  virtual bool AmbiguousWide() = 0;

  // Takes the terminal for the screen: keys one by one without echo, the alternate screen,
  // no cursor, no wrap at the right edge. Every way out of the process (a signal too) puts
  // back what this changed. False when the terminal could not be set (nothing is changed).
  virtual bool Enter() = 0;

  // Puts back what Enter changed: the settings, the main screen, the cursor. Does nothing
  // when nothing is changed.
  virtual void Leave() = 0;

  // The terminal's size in columns and rows now.
  virtual void Size(int& columns, int& rows) = 0;

  // Writes every byte of data to the terminal; false when they did not all go out.
  virtual bool Write(const char* data, size_t size) = 0;

  // Waits at most ms milliseconds (-1: without end) for keys or a resize; keys go to buffer
  // (at most size bytes), got says how many.
  virtual TerminalEvent Wait(uint8_t* buffer, size_t size, size_t& got, int ms) = 0;

  // The bytes of a sequence that puts back the screen, as Leave writes it (for the hosts'
  // signal handlers, which write it as it stands).
  static constexpr char kLeaveScreen[] = "\x1B[0m\x1B[?7h\x1B[?25h\x1B[?1049l";
  static constexpr char kEnterScreen[] = "\x1B[?1049h\x1B[?25l\x1B[?7l\x1B[H\x1B[2J";
};

}  // namespace zonpel
