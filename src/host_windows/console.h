// Standard output, output files, the keyboard and the interrupt on Windows.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "core/services.h"
#include "core/settings.h"
#include "core/text_stream.h"
#include "console/console.h"
#include "text/columns.h"

namespace zonpel {

class WideWriter;

// How standard output is written: the Shift_JIS bytes exactly, converted to UTF-8 bytes, or
// converted to UTF-16 for WriteConsoleW.
enum class ConsoleOutput { ShiftJis, Utf8, Wide };

// ZONPEL_CONSOLE's value ("sjis" or "utf8", nullptr when unset) decides; any other value
// leaves it to standard output being a console (Wide) or not (ShiftJis).
ConsoleOutput ChooseConsoleOutput(const char* setting, bool isConsole);

// Standard output as the settings (ZONPEL_CONSOLE, ZONPEL_AMBIGUOUS) and the console
// choose, in binary mode; installs the interrupt handler.
std::unique_ptr<HostConsole> MakeHostConsole(const Settings& settings);

// How zonpel's own text is written where ZONPEL_CONSOLE is setting (nullptr when unset).
OwnEncoding OwnEncodingOf(const char* setting);

// A console over the given handles, for tests; installs no handler. Wide text goes to
// writer when it is given, else to WriteConsoleW on out. ambiguous: how wide Wide and Utf8
// count the ambiguous characters (ZONPEL_AMBIGUOUS); own: zonpel's own text on a stream
// that is no console.
std::unique_ptr<HostConsole> MakeHostConsole(HANDLE out, HANDLE in, ConsoleOutput output,
                                             WideWriter* writer = nullptr,
                                             AmbiguousWidth ambiguous = AmbiguousWidth::Narrow,
                                             OwnEncoding own = OwnEncodingOf(nullptr));

}  // namespace zonpel
