// What the environment gives one run, read once by main and passed down to the drives and
// the console, so that nothing below main reads a variable itself (and a test hands any
// environment to either).
//
//   Settings settings = ReadSettings(lookup);  // main's lookup of the process's variables
#pragma once

#include <functional>

namespace zonpel {

// Looks up one environment variable by name (its value in UTF-8 on Windows); nullptr when
// it is unset. The values live as long as the lookup.
using EnvironmentLookup = std::function<const char*(const char* name)>;

struct Settings {
  // The drives' variables, by name: ZONPEL_DRIVE_X, ZONPEL_CURRENT_DRIVE,
  // ZONPEL_SECTOR_SIZE_X, ZONPEL_PARTITION_X, ZONPEL_OFFSET_X, ZONPEL_MEMBER_X.
  EnvironmentLookup Drives = [](const char*) -> const char* { return nullptr; };
  // Each of the rest is nullptr when unset.
  const char* Console = nullptr;    // ZONPEL_CONSOLE: "utf8", "sjis"; anything else: neither
  const char* Ambiguous = nullptr;  // ZONPEL_AMBIGUOUS: "wide" counts them two columns
  const char* LcAll = nullptr;      // the locale: LC_ALL, LC_CTYPE, LANG, the first set
  const char* LcCtype = nullptr;
  const char* Lang = nullptr;
  const char* Language = nullptr;    // the language of zonpel's own sentences: LANGUAGE and
  const char* LcMessages = nullptr;  // LC_MESSAGES before the locale's
  const char* TempFolder = nullptr;  // TMPDIR: where copies of packed images go (Linux)
  const char* NoColor = nullptr;     // NO_COLOR: set (to anything) for no colours
  const char* Term = nullptr;        // TERM: "dumb" draws no colours
};

// The settings as lookup gives the variables; lookup serves the drives after.
inline Settings ReadSettings(const EnvironmentLookup& lookup) {
  Settings s;
  s.Drives = lookup;
  s.Console = lookup("ZONPEL_CONSOLE");
  s.Ambiguous = lookup("ZONPEL_AMBIGUOUS");
  s.LcAll = lookup("LC_ALL");
  s.LcCtype = lookup("LC_CTYPE");
  s.Lang = lookup("LANG");
  s.Language = lookup("LANGUAGE");
  s.LcMessages = lookup("LC_MESSAGES");
  s.TempFolder = lookup("TMPDIR");
  s.NoColor = lookup("NO_COLOR");
  s.Term = lookup("TERM");
  return s;
}

}  // namespace zonpel
