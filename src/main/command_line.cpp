// STUB: to be written.
#include "main/command_line.h"

namespace zonpel {

const char kBanner[] = "";

int ZonpelMain(RunState&, int, char**) { return 1; }
uint16_t ParseHexValue(const char*) { return 0; }
uint8_t DriveIndexOf(const char*) { return 0; }
bool ApplyOptionWord(DumpSettings&, const char*, const char*) { return false; }
void PrintUsage(RunState&) {}

}  // namespace zonpel
