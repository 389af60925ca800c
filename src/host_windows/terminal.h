// The terminal of --view on Windows: the console's input records (keys, resize events) and
// its virtual terminal output, in a console window and in Windows Terminal.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "console/terminal.h"

namespace zonpel {

// The bytes a terminal sends for the key of record, as the view's key decoder reads them
// (ESC [ A for Up, ESC [ 6 ~ for PgDn, a character as UTF-8), into out (room for 8); 0 for
// a record that is no key press (a release, Shift alone).
size_t KeyBytesOf(const KEY_EVENT_RECORD& key, uint8_t* out);

// The console that in and out are; ambiguousWide as ZONPEL_AMBIGUOUS says.
std::unique_ptr<Terminal> MakeHostTerminal(HANDLE in, HANDLE out, bool ambiguousWide);

}  // namespace zonpel
