// Standard output, output files, the keyboard and the interrupt on Linux.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

#include "core/services.h"
#include "core/settings.h"
#include "core/text_stream.h"
#include "console/console.h"
#include "text/columns.h"
#include "text/own_text.h"

namespace zonpel {

enum class ConsoleEncoding { ShiftJis, Utf8 };

// What standard output writes: ZONPEL_CONSOLE's value ("sjis" or "utf8", nullptr when
// unset) decides; any other value leaves it to the output being a terminal whose locale
// counts as UTF-8 (a UTF-8 character set, or the C/POSIX locale).
ConsoleEncoding ChooseConsoleEncoding(const char* setting, bool isTerminal, LocaleCharset locale);

// The character set of the locale that LC_ALL, LC_CTYPE and LANG (nullptr when unset) name,
// the first that is set and not empty: the C/POSIX locale when none is, or it is "C" or
// "POSIX"; else the installed locale's, or, when it is not installed, the one its name asks
// for ("ja_JP.UTF-8").
LocaleCharset LocaleCharsetOf(const char* lcAll, const char* lcCtype, const char* lang);

// Standard output as the settings (ZONPEL_CONSOLE, ZONPEL_AMBIGUOUS, the locale) and the
// terminal choose; installs the interrupt handlers. Standard input, output and error that
// the process was started without are first opened on /dev/null, so that no file opened
// later can take their place.
std::unique_ptr<HostConsole> MakeHostConsole(const Settings& settings);

// A console over the given descriptors and encoding, for tests; installs no handlers.
// ambiguous: how wide Utf8 counts the ambiguous characters (ZONPEL_AMBIGUOUS). own:
// zonpel's own text on both streams, when given; else UTF-8 where standard output is, else
// ASCII.
std::unique_ptr<HostConsole> MakeHostConsole(int outFd, int inFd, ConsoleEncoding encoding,
                                             AmbiguousWidth ambiguous = AmbiguousWidth::Narrow,
                                             const OwnEncoding* own = nullptr);

}  // namespace zonpel
