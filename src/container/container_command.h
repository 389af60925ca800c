// zonpel --info and zonpel --raw: what a drive's container says about its disk, and the
// drive's logical sectors as a plain image.
//
//   zonpel --info A:
//   zonpel --raw A: -Fgame.hdm [-Bhex] [-Ehex] [-Lhex]
#pragma once

#include <cstdint>

#include "core/services.h"

namespace zonpel {

inline constexpr uint8_t kNoDriveIndex = 26;

// What the words after --info or --raw asked for.
struct ContainerRequest {
  bool Raw = false;
  uint8_t Drive = kNoDriveIndex;  // 0 for A; kNoDriveIndex: a word that names no drive
  const char* File = nullptr;     // --raw: the -F name, "-" for standard output
  uint32_t First = 0;
  bool HasLast = false, HasCount = false;
  uint32_t Last = 0, Count = 0;
};

// Runs --info or --raw as request says. Returns the exit status: 0 done; 1 a sector that
// could not be read (written as zeros) or a -F file that could not be written; 2 a drive
// that cannot be opened.
int RunContainerCommand(DosServices& dos, const ContainerRequest& request);

}  // namespace zonpel
