// STUB: to be written.
#include "disk/geometry.h"

namespace zonpel {

int EstablishDriveGeometry(RunState&, uint8_t) { return 1; }
uint16_t ProbeLastSector(RunState&, uint8_t) { return 0; }

}  // namespace zonpel
