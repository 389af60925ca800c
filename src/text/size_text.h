// A size or a limit in a reason, as a person reads it: "8 GiB", "64 KiB", "1000 bytes".
#pragma once

#include <cstdint>
#include <string>

#include "text/translate.h"
#include "text/worded.h"

namespace zonpel {

// In the largest unit of 1024 that divides bytes exactly, up to TiB; in bytes otherwise.
inline std::string SizeText(uint64_t bytes) {
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024 || bytes % 1024 != 0) return Worded(N_("{0} bytes"), {std::to_string(bytes)});
  int unit = 0;
  bytes /= 1024;
  while (unit < 3 && bytes >= 1024 && bytes % 1024 == 0) {
    bytes /= 1024;
    ++unit;
  }
  return std::to_string(bytes) + " " + kUnits[unit];
}

}  // namespace zonpel
