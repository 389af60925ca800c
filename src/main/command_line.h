// zonpel's entry: the command line into the DumpSettings, the output file, the usage,
// the drive index; then the dump pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/run_state.h"

namespace zonpel {

// The usage lines after the banner, in the order they are printed (Shift_JIS): the heading,
// then one line for each option.
inline constexpr size_t kUsageLineCount = 12;
extern const char* const kUsageLines[kUsageLineCount];

// Runs zonpel for argc/argv. Returns the exit status, 0 or 1.
int ZonpelMain(RunState& run, int argc, char** argv);

// The hexadecimal value from the word's third character on, at most four digits; any other
// character counts as the digit 0. Wraps as an unsigned 16-bit number.
uint16_t ParseHexValue(const char* word);

// The drive index of a drive word: its first character less 'A', folded for small letters.
uint8_t DriveIndexOf(const char* driveWord);

// Applies one option word to the settings. Returns false when its second character names no
// option (the command line is then invalid).
bool ApplyOptionWord(DumpSettings& settings, const char* word, const char* driveWord);

// Writes the banner and the usage lines to standard output.
void PrintUsage(RunState& run);

}  // namespace zonpel
