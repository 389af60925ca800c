// One key from standard input, as the page mode waits for it.
#pragma once

namespace zonpel {

// Waits for one key on fd and discards it. On a terminal: keys typed ahead are dropped,
// then one key is read with no echo and no line buffering (Ctrl-C still interrupts), and
// the terminal's settings are put back. Otherwise one byte is read; at the end of input,
// or on a read error, it returns at once.
void WaitForKey(int fd);

}  // namespace zonpel
