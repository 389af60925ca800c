// One key from standard input, as the page mode waits for it, on Windows.
#pragma once

#include <windows.h>

namespace zonpel {

// Whether one console input event is a key press that ends the wait: a key going down that
// is not a lone Shift, Ctrl, Alt, Windows or lock key. An arrow or function key is one such
// event, so it is consumed whole.
bool IsKeyPress(const INPUT_RECORD& record);

// Waits for one key on input and discards it. On a console: keys typed ahead are dropped,
// then one key is read with no echo and no line input (Ctrl-C still interrupts), and the
// console's mode is put back. Otherwise one byte is read; at the end of input, or on a read
// error, it returns at once.
void WaitForKey(HANDLE input);

}  // namespace zonpel
