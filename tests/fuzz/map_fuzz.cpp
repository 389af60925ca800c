// A fuzz target for the map of --map and --find over hostile FAT volumes: the input, held
// in memory, is a drive's sectors (of the size its boot sector gives, else 512 bytes). The
// map is built, its runs walked from sector 0 (they must follow one another without a gap
// to the volume's last sector), each owner's path made, the picture drawn, a file looked for
// by its path and a text searched for. Loops, cross links and chains out of the data area
// must neither crash nor hang (libFuzzer's -timeout catches a walk that grows worse than
// the clusters and entries). Built like image_fuzz (README.md).
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "map/map_command.h"
#include "map/map_runs.h"
#include "map/picture.h"
#include "map/text_search.h"
#include "volume/fat_volume.h"
#include "volume/fault_words.h"
#include "volume/name_text.h"
#include "volume/sector_source.h"

namespace {

struct NullOut : zonpel::TextOut {
  size_t bytes = 0;
  void Write(std::string_view utf8) override { bytes += utf8.size(); }
  void Error(const std::string& line) override { bytes += line.size(); }
};

uint32_t SectorSizeOf(const uint8_t* data, size_t size) {
  if (size < 13) return 512;
  uint32_t n = data[11] | (data[12] << 8);
  return n == 128 || n == 256 || n == 512 || n == 1024 || n == 2048 ? n : 512;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zonpel::MemorySectorSource source(data, size, SectorSizeOf(data, size));
  zonpel::ShiftJisCharset charset;
  size_t faults = 0;
  zonpel::FatVolume map;
  // Each fault worded as --map words it, while the volume is being read.
  zonpel::FaultReport report = [&](const zonpel::VolumeFault& f) {
    faults += zonpel::FaultLine(map, f).size();
  };
  if (!map.Build(source, charset, report)) return 0;

  const uint32_t sectors = map.Layout().Sectors;
  uint64_t next = 0;
  size_t paths = 0;
  zonpel::ForEachRun(map, 0, 0xFFFFFFFF, [&](const zonpel::MapRun& run) {
    if (run.First != next || run.Last < run.First) abort();
    next = uint64_t{run.Last} + 1;
    paths += map.PathOf(run.Owner).size();
  });
  if (next != sectors) abort();
  for (uint32_t s = 0; s < sectors; s += 1 + sectors / 64) {
    const zonpel::SectorInfo at = map.At(s);
    paths += map.PathOf(at.Owner).size();
    // The sector next to s along its owner's chain is that owner's too (a cross-linked one
    // as a later owner's).
    auto same = [&](uint32_t other) {
      const zonpel::SectorInfo o = map.At(other);
      return o.Owner == at.Owner || (o.Cluster != 0 && map.OwnsCluster(at.Owner, o.Cluster));
    };
    uint32_t other;
    if (map.NextOfOwner(s, other) && !same(other)) abort();
    if (map.PreviousOfOwner(s, other) && !same(other)) abort();
  }
  // The tree as a listing walks it: every directory read again, each entry's data runs.
  size_t entries = 0;
  std::function<void(uint32_t, int)> list = [&](uint32_t dir, int depth) {
    map.ForEachEntry(dir, [&](const zonpel::DirEntry& e) {
      ++entries;
      map.ForEachDataRun(e, [&](uint32_t first, uint32_t count) {
        if (count == 0 || first < 2) abort();
      });
      if (e.What == zonpel::DirEntry::Kind::Dir && e.Owner != zonpel::FatVolume::kNoOwner &&
          depth < 64) {
        list(e.Owner, depth + 1);
      }
    });
  };
  list(zonpel::FatVolume::kRoot, 0);
  zonpel::DirEntry target;
  const bool hasTarget =
      map.Find({"DOC", "SUB"}, target) && target.Owner != zonpel::FatVolume::kNoOwner;
  NullOut out;
  zonpel::DrawPicture(map, nullptr, "", 0, 0xFFFFFFFF, out);
  if (hasTarget) {
    std::vector<zonpel::MapRun> runs;
    zonpel::ForEachRunOf(map, target, 0, 0xFFFFFFFF, [&](const zonpel::MapRun& run) {
      if (run.Last < run.First || (!runs.empty() && run.First <= runs.back().Last)) abort();
      runs.push_back(run);
    });
    zonpel::DrawPicture(map, &runs, map.PathOf(target.Owner), 0, 0xFFFFFFFF, out);
  }
  size_t found = 0;
  zonpel::SearchSectors(
      source, 0, 0xFFFFFFFF, "MEMO", [&](uint32_t, uint32_t) { ++found; },
      [&](uint32_t first, uint32_t last) {
        if (last < first) abort();
      });
  return static_cast<int>((faults + paths + entries + out.bytes + found) & 0);
}
