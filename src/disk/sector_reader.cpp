// STUB: to be written.
#include "disk/sector_reader.h"

namespace zonpel {

uint16_t ReadSector(RunState&, uint8_t, uint8_t*, uint16_t, uint16_t) { return 1; }

}  // namespace zonpel
