// One key from standard input, as the page mode waits for it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zonpel {

// Waits for one key on fd and discards it. On a terminal: keys typed ahead are dropped,
// then one key is read with no echo and no line buffering (Ctrl-C still interrupts), and
// the terminal's settings are put back. A key that the terminal sends as several bytes (an
// arrow or function key, Alt with a key, a UTF-8 character) is read whole, so that none of
// it reaches the shell afterwards. Otherwise one byte is read; at the end of input, or on a
// read error, it returns at once.
void WaitForKey(int fd);

// Whether the first size bytes of what a terminal sent hold one whole key: false while an
// escape sequence or a UTF-8 character is still cut short. A lone ESC is not yet whole: more
// may follow at once (the Escape key is told by nothing arriving).
bool IsWholeKey(const uint8_t* bytes, size_t size);

}  // namespace zonpel
