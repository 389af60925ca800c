// The map's lines: the runs of consecutive sectors of a volume that share a role and an
// owner, in sector order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "volume/volume.h"

namespace zonpel {

// One run of consecutive sectors that share a role and an owner.
struct MapRun {
  uint32_t First = 0, Last = 0;
  Role What = Role::None;
  uint32_t FatNumber = 0;  // Role::Fat: 1 for the first copy
  bool HasClusters = false;
  uint32_t FirstCluster = 0, LastCluster = 0;
  uint32_t Owner = 0;  // Volume::kNoOwner when none
};

// The word of a role as the map's lines give it, a FAT copy with its number: "fat2".
std::string RoleText(Role role, uint32_t fatNumber);

// The map's line of run without its line end, the owner's path in style ("-" for none, or
// where there is no volume):
//   0023-0023\tdir\t2\t/DOC
std::string RunLine(const Volume* volume, const MapRun& run,
                    Volume::PathStyle style = Volume::PathStyle::Utf8);

// Calls visit for each run of volume from sector first to last (cut to the volume) in order.
void ForEachRun(const Volume& volume, uint32_t first, uint32_t last,
                const std::function<void(const MapRun&)>& visit);

// Calls visit for each run of entry's own sectors from first to last, in sector order: the
// clusters of its whole chain (ForEachDataRun: the ones it shares with another chain too,
// as the volume gives their role), or the fixed root directory's sectors; a run is broken
// only where the role or the order of sectors and clusters changes. Each run's Owner is
// entry's.
void ForEachRunOf(const Volume& volume, const DirEntry& entry, uint32_t first, uint32_t last,
                  const std::function<void(const MapRun&)>& visit);

}  // namespace zonpel
