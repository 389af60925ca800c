// The runs of a volume's sectors, each stretch of a role (a cluster, a FAT copy, the root,
// the tail, a reserved sector) joined to the run before it where role and owner go on.
#include "map/map_runs.h"

#include <algorithm>
#include <utility>

#include "core/hex.h"

namespace zonpel {

// Gathers sectors into runs and words a run as a tab-separated line. ForEachRun walks a range
// stretch by stretch, while ForEachRunOf starts from the clusters of one entry and puts them in
// order first. Both keep one run open, lengthen it while the next piece joins, and hand it to
// visit only when a piece does not, so the last run goes out after the loop.
std::string RoleText(Role role, uint32_t fatNumber) {
  std::string text = RoleWord(role);
  if (role == Role::Fat) text += std::to_string(fatNumber);
  return text;
}

std::string RunLine(const Volume* volume, const MapRun& run, Volume::PathStyle style) {
  std::string line = HexText(run.First, 4) + "-" + HexText(run.Last, 4) + "\t" +
                     RoleText(run.What, run.FatNumber) + "\t";
  // The cluster column is "-" without clusters, one number when the run stays in one cluster
  // ("5"), else a range ("5-8").
  if (!run.HasClusters) {
    line += "-";
  } else if (run.FirstCluster == run.LastCluster) {
    line += HexText(run.FirstCluster, 1);
  } else {
    line += HexText(run.FirstCluster, 1) + "-" + HexText(run.LastCluster, 1);
  }
  line += "\t";
  line += volume == nullptr ? "-" : volume->PathOf(run.Owner, style);
  return line;
}

void ForEachRun(const Volume& volume, uint32_t first, uint32_t last,
                const std::function<void(const MapRun&)>& visit) {
  const VolumeShape l = volume.Shape();
  if (l.Sectors == 0) return;
  if (last >= l.Sectors) last = l.Sectors - 1;
  MapRun run;
  bool open = false;
  size_t hint = 0;
  // 64 bits wide, so that end + 1 can pass a last of 0xFFFFFFFF and end the loop instead of
  // wrapping to 0.
  uint64_t s = first;
  while (s <= last) {
    const SectorInfo at = volume.At(static_cast<uint32_t>(s), hint);
    uint64_t end = volume.StretchEnd(static_cast<uint32_t>(s), at);
    if (end > last) end = last;
    // Cluster 0 means that the stretch has none, and it joins only a run without clusters. A run
    // whose LastCluster is 5 takes on a stretch of cluster 5 or 6, but not of 8.
    const bool joins = open && run.What == at.What && run.FatNumber == at.FatNumber &&
                       run.Owner == at.Owner && run.Last + 1 == s &&
                       (at.Cluster == 0 ? !run.HasClusters
                                        : run.HasClusters && (run.LastCluster == at.Cluster ||
                                                              run.LastCluster + 1 == at.Cluster));
    if (joins) {
      run.Last = static_cast<uint32_t>(end);
      if (at.Cluster != 0) run.LastCluster = at.Cluster;
    } else {
      if (open) visit(run);
      run = MapRun{static_cast<uint32_t>(s),
                   static_cast<uint32_t>(end),
                   at.What,
                   at.FatNumber,
                   at.Cluster != 0,
                   at.Cluster,
                   at.Cluster,
                   at.Owner};
      open = true;
    }
    s = end + 1;
  }
  if (open) visit(run);
}

void ForEachRunOf(const Volume& volume, const DirEntry& entry, uint32_t first, uint32_t last,
                  const std::function<void(const MapRun&)>& visit) {
  const VolumeShape l = volume.Shape();
  if (l.Sectors == 0 || first > last) return;
  if (last >= l.Sectors) last = l.Sectors - 1;
  // A fixed root is found by its role, not through clusters: the whole range is walked and only
  // its runs are passed on.
  if (entry.Owner == Volume::kRoot && l.FixedRoot) {
    ForEachRun(volume, first, last, [&](const MapRun& run) {
      if (run.What == Role::Root) visit(run);
    });
    return;
  }
  std::vector<std::pair<uint32_t, uint32_t>> pieces;  // (first cluster, count)
  volume.ForEachDataRun(entry,
                        [&](uint32_t from, uint32_t count) { pieces.emplace_back(from, count); });
  // A chain may jump back and forth: pieces (9, 2) and (4, 1) become (4, 1) and (9, 2), so
  // neighbouring clusters can join.
  std::sort(pieces.begin(), pieces.end());
  MapRun run;
  bool open = false;
  size_t hint = 0;
  const uint32_t spc = l.SectorsPerCluster;
  for (const auto& [from, count] : pieces) {
    for (uint64_t c = from; c < uint64_t{from} + count; ++c) {
      const uint64_t start = volume.ClusterSector(static_cast<uint32_t>(c));
      // Cuts the cluster to the range asked for: with 4 sectors per cluster, a start of 20 and
      // first 22, sectors 22 to 23 remain. A cluster wholly outside is skipped.
      const uint64_t from64 = std::max<uint64_t>(start, first);
      const uint64_t to64 = std::min<uint64_t>(start + spc - 1, last);
      if (from64 > to64) continue;
      const SectorInfo at = volume.At(static_cast<uint32_t>(from64), hint);
      const uint32_t cluster = static_cast<uint32_t>(c);
      // The owner that At gives is not compared, since a shared cluster may name another one; the
      // run carries entry.Owner throughout.
      if (open && run.What == at.What && run.Last + 1 == from64 &&
          (run.LastCluster == cluster || run.LastCluster + 1 == cluster)) {
        run.Last = static_cast<uint32_t>(to64);
        run.LastCluster = cluster;
        continue;
      }
      if (open) visit(run);
      run = MapRun{static_cast<uint32_t>(from64),
                   static_cast<uint32_t>(to64),
                   at.What,
                   0,
                   true,
                   cluster,
                   cluster,
                   entry.Owner};
      open = true;
    }
  }
  if (open) visit(run);
}

}  // namespace zonpel
