// Drives built from a table of environment variables rather than the process environment,
// with the helpers that every test file shares.
#pragma once

#include <map>
#include <memory>
#include <string>

#ifdef _WIN32
#include "host_windows/drives.h"
#else
#include "host_linux/drives.h"
#endif
#include "test_support.h"

namespace zonpel::testing {

// The drive space reported for no drive, or of a drive that cannot be read or has no valid
// boot sector.
inline constexpr DriveSpace kNone = {0xFFFF, 0, 0, 0};

inline bool SameSpace(const DriveSpace& a, const DriveSpace& b) {
  return a.SectorsPerCluster == b.SectorsPerCluster && a.FreeClusters == b.FreeClusters &&
         a.BytesPerSector == b.BytesPerSector && a.TotalClusters == b.TotalClusters;
}

// Drives over the variables of env, as the host makes them from the real environment; no
// copy larger than copyLimit.
inline auto DrivesFrom(const std::map<std::string, std::string>& env,
                       uint64_t copyLimit = kCopyLimit) {
  // The lookup keeps its own env, which the settings' pointers point into.
  auto kept = std::make_shared<const std::map<std::string, std::string>>(env);
  return MakeHostDrives(ReadSettings([kept](const char* name) -> const char* {
                          auto it = kept->find(name);
                          return it == kept->end() ? nullptr : it->second.c_str();
                        }),
                        copyLimit);
}

}  // namespace zonpel::testing
