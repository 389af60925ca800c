// Standard output, output files, the keyboard and the interrupt on Windows.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "core/services.h"
#include "core/text_stream.h"
#include "drives/drive_host.h"
#include "text/columns.h"

namespace zonpel {

class WideWriter;

class HostConsole {
 public:
  virtual ~HostConsole() = default;
  // Standard output as a text stream.
  virtual TextStream& Console() = 0;
  // Creates or empties the file of the UTF-8 name; returns nullptr when it cannot (standard
  // error says why), or when the check refuses it. Bytes go to it exactly.
  virtual TextStream* OpenOutputFile(const char* name) = 0;
  // Why a file may not be the output file ("" when it may), from what the host knows of the
  // file. A device path is asked by its name before any open; any other file on the open
  // handle, before anything is emptied.
  using OutputFileCheck = std::function<std::string(const FileFacts& file)>;
  virtual void ForbidOutputFiles(OutputFileCheck check) = 0;
  // Flushes and closes a stream that OpenOutputFile gave. Returns false when its bytes did
  // not all reach the file.
  virtual bool CloseOutputFile(TextStream* stream) = 0;
  // Flushes standard output, then waits for one key on standard input.
  virtual void WaitKey() = 0;
  // The normal end: flushes standard output, flushes and closes open files, puts the
  // console's mode back. Returns false when some output did not go out.
  virtual bool Finish() = 0;
  // Standard output for zonpel's own text (flushed first), and standard error: UTF-8,
  // which a console gets as UTF-16 through WriteConsoleW.
  virtual OwnStream OwnOutput() = 0;
  virtual OwnStream OwnErrors() = 0;
};

// How standard output is written: the Shift_JIS bytes exactly, converted to UTF-8 bytes, or
// converted to UTF-16 for WriteConsoleW.
enum class ConsoleOutput { ShiftJis, Utf8, Wide };

// ZONPEL_CONSOLE's value ("sjis" or "utf8", nullptr when unset) decides; any other value
// leaves it to standard output being a console (Wide) or not (ShiftJis).
ConsoleOutput ChooseConsoleOutput(const char* setting, bool isConsole);

// Standard output as the environment and the console choose, in binary mode; installs the
// interrupt handler.
std::unique_ptr<HostConsole> MakeHostConsole();

// A console over the given handles, for tests; installs no handler. Wide text goes to
// writer when it is given, else to WriteConsoleW on out. ambiguous: how wide Wide and Utf8
// count the ambiguous characters (ZONPEL_AMBIGUOUS).
std::unique_ptr<HostConsole> MakeHostConsole(HANDLE out, HANDLE in, ConsoleOutput output,
                                             WideWriter* writer = nullptr,
                                             AmbiguousWidth ambiguous = AmbiguousWidth::Narrow);

// Writes "zonpel: " and the UTF-8 message as one line to standard error: as UTF-16 on a
// console, else as ASCII with every other byte escaped as \xHH.
void ReportProblem(const std::string& message);

}  // namespace zonpel
