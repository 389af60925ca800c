// The option letters of the usage text, read from its lines as the program prints them:
// each option line names its option by the minus sign 0x81 0x7C and a fullwidth letter or
// digit, which is given back here as its ASCII character ("PBELC012FDG").
#pragma once

#include <cstring>
#include <string>

#include "main/options.h"

namespace zonpel::testing {

inline std::string UsageOptionLetters() {
  std::string letters;
  for (const OptionRow& row : kOptions) {
    const char* line = row.Usage;
    if (line == nullptr) continue;
    const char* minus = std::strstr(line, "\x81\x7C\x82");
    if (minus == nullptr) continue;
    const auto code = static_cast<unsigned char>(minus[3]);
    if (code >= 0x60 && code <= 0x79) letters += static_cast<char>('A' + (code - 0x60));
    if (code >= 0x4F && code <= 0x58) letters += static_cast<char>('0' + (code - 0x4F));
  }
  return letters;
}

}  // namespace zonpel::testing
