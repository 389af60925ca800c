// The picture of a volume, built from the same runs as the map's lines.
#include "map/picture.h"

#include <array>
#include <string>
#include <vector>

#include "map/map_runs.h"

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
    {'B', "boot and reserved", "1;37"},
    {'F', "FAT", "1;33"},
    {'R', "root directory", "1;35"},
    {'D', "directories", "1;36"},
    {'#', "files", "1;32"},
    {'.', "free", "2"},
    {'X', "bad", "1;31"},
    {'?', "lost", "1;31;7"},
    {'+', "cross-linked", "1;31;7"},
    {'d', "deleted", "34"},
    {'~', "tail", "2"},
}};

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

void DrawPicture(const FatVolume& map, const std::vector<MapRun>* target,
                 const std::string& targetPath, uint32_t first, uint32_t last, TextOut& out) {
  const FatLayout& l = map.Layout();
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
  text += "\none cell: " + std::to_string(perCell) + " sector" + (perCell == 1 ? "" : "s") +
          " of " + std::to_string(l.BytesPerSector) + " bytes (" + std::to_string(perCell / spc) +
          " cluster" + (perCell / spc == 1 ? "" : "s") + "); sectors by role";
  text += target != nullptr ? ", of " + targetPath + " and of the drive:\n" : std::string(":\n");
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
    const std::string name = kLooks[g].Name;
    text += ' ';
    text += name;
    text.append(20 - name.size(), ' ');
    if (target != nullptr) count(own[g]);
    count(totals[g]);
    text += '\n';
  }
  out.Write(text);
}

}  // namespace zonpel
