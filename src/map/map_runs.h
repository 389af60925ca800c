// The map's lines: the runs of consecutive sectors of a volume that share a role and an
// owner, in sector order.
#pragma once

#include <cstdint>
#include <functional>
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
