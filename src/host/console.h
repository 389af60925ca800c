// Standard output, output files, the keyboard and the interrupt on Linux.
#pragma once

#include <memory>

#include "core/text_stream.h"

namespace zonpel {

class HostConsole {
 public:
  virtual ~HostConsole() = default;
  // Standard output as a text stream.
  virtual TextStream& Console() = 0;
  // Creates or empties name; returns nullptr when it cannot. Bytes go to it exactly.
  virtual TextStream* OpenOutputFile(const char* name) = 0;
  // Flushes and closes a stream that OpenOutputFile gave.
  virtual void CloseOutputFile(TextStream* stream) = 0;
  // Flushes standard output, then waits for one key on standard input.
  virtual void WaitKey() = 0;
  // The normal end: flushes standard output, flushes and closes open files, puts the
  // terminal back.
  virtual void Finish() = 0;
};

enum class ConsoleEncoding { ShiftJis, Utf8 };

// What standard output writes: ZONPEL_CONSOLE's value ("sjis" or "utf8", nullptr when
// unset) decides; any other value leaves it to the output being a terminal whose locale's
// character set (codeset, as the locale names it) is UTF-8.
ConsoleEncoding ChooseConsoleEncoding(const char* setting, bool isTerminal, const char* codeset);

// Standard output as the environment and the terminal choose; installs the interrupt
// handlers.
std::unique_ptr<HostConsole> MakeHostConsole();

// A console over the given descriptors and encoding, for tests; installs no handlers.
// When iconv has no converter, Utf8 falls back to the exact bytes.
std::unique_ptr<HostConsole> MakeHostConsole(int outFd, int inFd, ConsoleEncoding encoding);

}  // namespace zonpel
