// The -D summary of a drive.
#pragma once

#include <cstdint>

#include "core/run_state.h"

namespace zonpel {

// A size for display: whole part, tenths digit and the trail byte of the unit after 0x82
// (0x8B for kilobytes, 0x6C for megabytes).
struct DisplaySize {
  uint32_t Whole;
  uint32_t Tenths;
  uint8_t UnitTrail;
};

DisplaySize ComputeDisplaySize(uint32_t bytesPerDrive);

// Prints the summary of drive to standard output.
void ReportDiskStatus(RunState& run, uint8_t drive, uint16_t totalSectors, uint16_t bytesPerSector);

}  // namespace zonpel
