// STUB: to be written.
#include "dump/dump_pass.h"

#include "disk/geometry.h"

namespace zonpel {

int RunDumpPass(RunState& run) { return EstablishDriveGeometry(run, run.Settings.DriveIndex); }
void PrintPageHeader(RunState&, uint16_t) {}

}  // namespace zonpel
