// The picture of a volume, built from the same runs as the map's lines.
#include "map/picture.h"

#include <array>
#include <string>
#include <vector>

#include "map/map_runs.h"
#include "text/east_asian_width.h"
#include "text/translate.h"
#include "text/utf8.h"
#include "text/worded.h"

namespace zonpel {

namespace {

constexpr uint32_t kLines = 24;

// The roles as the picture groups them.
enum Group : uint8_t {
  kBoot,
  kFat,
  kRoot,
  kDir,
  kFile,
  kFree,
  kBad,
  kLost,
  kCross,
  kDeleted,
  kTail,
  kGroups
};

struct GroupLook {
  char Letter;
  const char* Name;
  const char* Colour;  // the terminal's SGR parameters
};

constexpr std::array<GroupLook, kGroups> kLooks = {{
    {'B', N_("boot and reserved"), "1;37"},
    {'F', N_("FAT"), "1;33"},
    {'R', N_("root directory"), "1;35"},
    {'D', N_("directories"), "1;36"},
    {'#', N_("files"), "1;32"},
    {'.', N_("free"), "2"},
    {'X', N_("bad"), "1;31"},
    {'?', N_("lost"), "1;31;7"},
    {'+', N_("cross-linked"), "1;31;7"},
    {'d', N_("deleted"), "34"},
    {'~', N_("tail"), "2"},
}};

// How many columns a terminal gives a name of the legend (a translated one is Japanese).
size_t Columns(const std::string& name) {
  size_t columns = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(name.data());
  for (size_t i = 0; i < name.size();) {
    uint32_t cp = 0;
    const size_t size = Utf8CharAt(p + i, name.size() - i, cp);
    i += size == 0 ? 1 : size;
    columns += EastAsianWidthOf(cp) == EastAsianWidth::Wide ? 2 : 1;
  }
  return columns;
}

// The line over the legend: what one cell is, whole sentences for one sector (a cluster of
// one), for one cluster of several sectors and for several clusters.
std::string CellLine(uint64_t sectors, uint64_t clusters, uint32_t bytes, bool target,
                     const std::string& targetPath) {
  static const char* const kSentences[2][3] = {
      {N_("one cell: 1 sector of {1} bytes (1 cluster); sectors by role:"),
       N_("one cell: {0} sectors of {1} bytes (1 cluster); sectors by role:"),
       N_("one cell: {0} sectors of {1} bytes ({2} clusters); sectors by role:")},
      {N_("one cell: 1 sector of {1} bytes (1 cluster); sectors by role, of {3} and of the "
          "drive:"),
       N_("one cell: {0} sectors of {1} bytes (1 cluster); sectors by role, of {3} and of the "
          "drive:"),
       N_("one cell: {0} sectors of {1} bytes ({2} clusters); sectors by role, of {3} and of "
          "the drive:")},
  };
  const int form = sectors == 1 ? 0 : clusters == 1 ? 1 : 2;
  return Worded(kSentences[target ? 1 : 0][form], {std::to_string(sectors), std::to_string(bytes),
                                                   std::to_string(clusters), targetPath});
}

Group GroupOf(Role role) {
  switch (role) {
    case Role::Boot:
    case Role::FsInfo:
    case Role::Backup:
    case Role::Reserved:
      return kBoot;
    case Role::Fat:
      return kFat;
    case Role::Root:
      return kRoot;
    case Role::Dir:
      return kDir;
    case Role::File:
      return kFile;
    case Role::Bad:
      return kBad;
    case Role::Lost:
      return kLost;
    case Role::Cross:
      return kCross;
    case Role::Deleted:
      return kDeleted;
    case Role::Tail:
      return kTail;
    case Role::Free:
    case Role::None:
      return kFree;
  }
  return kFree;
}

}  // namespace

void DrawPicture(const Volume& map, const std::vector<MapRun>* target,
                 const std::string& targetPath, uint32_t first, uint32_t last, TextOut& out) {
  const VolumeShape l = map.Shape();
  if (l.Sectors == 0 || first >= l.Sectors || first > last) return;
  if (last >= l.Sectors) last = l.Sectors - 1;
  const uint64_t sectors = uint64_t{last} - first + 1;
  const uint32_t width = static_cast<uint32_t>(out.Columns() < 8 ? 8 : out.Columns());
  const uint64_t capacity = uint64_t{kLines} * width;
  // A cell is a cluster, or as many whole clusters as the volume needs to fit.
  const uint64_t spc = l.SectorsPerCluster;
  uint64_t perCell = spc;
  uint64_t clusters = (sectors + spc - 1) / spc;
  if (clusters > capacity) perCell = spc * ((clusters + capacity - 1) / capacity);
  const uint64_t cells = (sectors + perCell - 1) / perCell;

  std::vector<std::array<uint32_t, kGroups>> counts(cells);
  std::vector<char> mine(cells, 0);
  std::array<uint64_t, kGroups> totals = {}, own = {};
  ForEachRun(map, first, last, [&](const MapRun& run) {
    Group g = GroupOf(run.What);
    totals[g] += uint64_t{run.Last} - run.First + 1;
    for (uint64_t s = run.First; s <= run.Last;) {
      uint64_t cell = (s - first) / perCell;
      uint64_t cellEnd = first + (cell + 1) * perCell - 1;
      uint64_t end = cellEnd < run.Last ? cellEnd : run.Last;
      counts[cell][g] += static_cast<uint32_t>(end - s + 1);
      s = end + 1;
    }
  });
  if (target != nullptr) {
    // Every cell that holds any sector of the target is its.
    for (const MapRun& run : *target) {
      own[GroupOf(run.What)] += uint64_t{run.Last} - run.First + 1;
      for (uint64_t cell = (run.First - first) / perCell; cell <= (run.Last - first) / perCell;
           ++cell) {
        mine[cell] = 1;
      }
    }
  }

  const bool colour = out.Colours();
  std::string text;
  int shown = -1;  // the group whose colour is on, -1 for none
  for (uint64_t cell = 0; cell < cells; ++cell) {
    Group best = kFree;
    if (target != nullptr) {
      best = mine[cell] ? kFile : kFree;
    } else {
      for (int g = 0; g < kGroups; ++g) {
        if (counts[cell][g] > counts[cell][best]) best = static_cast<Group>(g);
      }
    }
    if (colour && shown != best) {
      text += std::string("\x1B[0;") + kLooks[best].Colour + "m";
      shown = best;
    }
    text += kLooks[best].Letter;
    if ((cell + 1) % width == 0 || cell + 1 == cells) {
      if (colour) text += "\x1B[0m";  // every line ends in the terminal's own colours
      shown = -1;
      text += '\n';
    }
  }
  text += '\n';
  text += CellLine(perCell, perCell / spc, l.BytesPerSector, target != nullptr, targetPath);
  text += '\n';
  auto count = [&](uint64_t value) {
    std::string digits = std::to_string(value);
    text.append(digits.size() < 10 ? 10 - digits.size() : 0, ' ');
    text += digits;
  };
  for (int g = 0; g < kGroups; ++g) {
    if (totals[g] == 0) continue;
    if (colour) text += std::string("\x1B[") + kLooks[g].Colour + "m";
    text += kLooks[g].Letter;
    if (colour) text += "\x1B[0m";
    // Appended piece by piece: GCC 12 warns of an overlap that is not there (-Wrestrict) in
    // a chain of + that starts with a literal.
    const std::string name = Tr(kLooks[g].Name);
    text += ' ';
    text += name;
    const size_t columns = Columns(name);
    text.append(columns < 20 ? 20 - columns : 0, ' ');
    if (target != nullptr) count(own[g]);
    count(totals[g]);
    text += '\n';
  }
  out.Write(text);
}

}  // namespace zonpel
