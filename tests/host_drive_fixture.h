// Drives built from a table of environment variables rather than the process environment,
// with the helpers that every test file shares.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/drives.h"
#include "test_support.h"

namespace zonpel::testing {

// Drives over the variables of env, as the host makes them from the real environment.
inline std::unique_ptr<HostDrives> DrivesFrom(const std::map<std::string, std::string>& env) {
  return MakeHostDrives([env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

}  // namespace zonpel::testing
