// STUB: to be written.
#include "status/status_report.h"

namespace zonpel {

DisplaySize ComputeDisplaySize(uint32_t) { return {0, 0, 0x8B}; }
void ReportDiskStatus(RunState&, uint8_t, uint16_t, uint16_t) {}

}  // namespace zonpel
