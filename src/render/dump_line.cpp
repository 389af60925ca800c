// STUB: to be written.
#include "render/dump_line.h"

namespace zonpel {

void PrintDumpLine(RunState&, uint16_t, uint16_t) {}

}  // namespace zonpel
