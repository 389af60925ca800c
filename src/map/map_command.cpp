// --map and --find over a drive, and the lines they write:
//
//   0000-0000	boot	-	-
//   0021-0024	file	2-5	/DOC/MEMO.TXT
//   0021:1F0	sjis	file	/DOC/MEMO.TXT
#include "map/map_command.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "core/hex.h"
#include "core/run_state.h"
#include "map/map_faults.h"
#include "map/map_runs.h"
#include "map/picture.h"
#include "map/text_search.h"
#include "volume/fault_words.h"
#include "volume/volume.h"

namespace zonpel {

namespace {

// The sectors from request's -B on, its -L or -E wins (as in a dump, -L over -E).
void SectorRange(const MapRequest& request, uint32_t& first, uint32_t& last) {
  first = request.First;
  last = 0xFFFFFFFF;
  if (request.HasLast) last = request.Last;
  if (request.HasCount) {
    uint64_t end = uint64_t{first} + request.Count - 1;
    last = end > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(end);
  }
}

// How paths go into the lines on standard output (Shift_JIS bytes where it takes them), and
// into the lines on standard error (UTF-8, which the stream converts).
Volume::PathStyle LineStyle(const TextOut& out) {
  return out.ShiftJis(false) ? Volume::PathStyle::ShiftJisBytes : Volume::PathStyle::Utf8;
}
Volume::PathStyle ErrorStyle(const TextOut& out) {
  return out.ShiftJis(true) ? Volume::PathStyle::ShiftJisOnly : Volume::PathStyle::Utf8;
}

// Whether owner is on the way from the root to target (the root and target included).
bool OnTheWay(const Volume& map, uint32_t owner, uint32_t target) {
  for (uint32_t o = target; o != Volume::kNoOwner; o = map.ParentOf(o)) {
    if (o == owner) return true;
  }
  return false;
}

// Says why the drive was refused, as a dump would.
void Refuse(DiskServices& dos, uint8_t drive) {
  if (drive < kDriveLetters) dos.QueryDriveSpace(static_cast<uint8_t>(drive + 1));
  dos.ExplainRefusal(drive, Refusal::NoSuchDrive, 0);
}

int RunMap(DiskServices& dos, TextOut& out, Charset& charset, const MapRequest& request) {
  const uint8_t drive = request.Drive;
  if (drive >= kDriveLetters) {
    Refuse(dos, drive);
    return 2;
  }
  const std::string prefix = std::string(1, static_cast<char>('A' + drive)) + ": ";
  DriveSectorSource source(dos, drive);
  bool unread = false;
  auto say = [&](const Volume& volume, const VolumeFault& fault) {
    out.Error(prefix + FaultLine(volume, fault, ErrorStyle(out)));
    unread = unread || fault.Unread;
  };
  // With PATH, the faults wait until it is known which lie on its way.
  std::vector<VolumeFault> held;
  VolumeReport report = [&](const Volume& volume, const VolumeFault& fault) {
    if (request.Word != nullptr) {
      held.push_back(fault);
    } else {
      say(volume, fault);
    }
  };
  const std::unique_ptr<Volume> volume = ReadVolume(source, charset, report);
  if (volume == nullptr) {
    Refuse(dos, drive);
    return 2;
  }
  const Volume& map = *volume;
  // A drive that a dump refuses is refused here too: what the map finds could not be
  // dumped.
  const uint32_t sectorSize = map.Shape().BytesPerSector;
  if (sectorSize > kSectorBufferSize) {
    dos.QueryDriveSpace(static_cast<uint8_t>(drive + 1));
    dos.ExplainRefusal(drive, Refusal::SectorTooLarge, static_cast<uint16_t>(sectorSize));
    return 2;
  }
  uint32_t first, last;
  SectorRange(request, first, last);
  const Volume::PathStyle style = LineStyle(out);
  if (request.Word == nullptr) {
    if (request.Picture) {
      DrawPicture(map, nullptr, "", first, last, out);
    } else {
      ForEachRun(map, first, last,
                 [&](const MapRun& run) { out.Write(RunLine(&map, run, style) + "\n"); });
    }
    return unread ? 1 : 0;
  }

  DirEntry entry;
  const bool found = map.Find(PathWords(request.Word), entry);
  size_t others = 0;
  for (const VolumeFault& fault : held) {
    if (found && OnTheWay(map, fault.Owner, entry.Owner)) {
      say(map, fault);
    } else {
      ++others;
    }
  }
  if (others != 0) {
    MapFault more{MapFaultCode::MoreOnDrive, drive};
    more.Count = others;
    out.Error(MapFaultLine(more));
  }
  if (!found) {
    MapFault none{MapFaultCode::NoSuchPath, drive};
    AppendEscaped(request.Word, none.Word, true);
    out.Error(MapFaultLine(none));
    return 1;
  }
  std::vector<MapRun> runs;
  ForEachRunOf(map, entry, first, last, [&](const MapRun& run) { runs.push_back(run); });
  if (request.Picture) {
    DrawPicture(map, &runs, map.PathOf(entry.Owner, style), first, last, out);
  } else {
    for (const MapRun& run : runs) out.Write(RunLine(&map, run, style) + "\n");
  }
  return unread ? 1 : 0;
}

int RunFind(DiskServices& dos, TextOut& out, Charset& charset, const MapRequest& request) {
  const uint8_t drive = request.Drive;
  if (drive >= kDriveLetters) {
    Refuse(dos, drive);
    return 2;
  }
  std::string pattern;
  const char* code = "ascii";
  if (request.Code == '0') {
    pattern = request.Word;
  } else {
    std::string sjis;
    MapFault wrong{MapFaultCode::NotShiftJis, drive};
    AppendEscaped(request.Word, wrong.Word, true);
    if (!charset.ToShiftJis(request.Word, sjis)) {
      out.Error(MapFaultLine(wrong));
      return 2;
    }
    if (request.Code == '2') {
      if (!ShiftJisToJis(sjis, pattern)) {
        wrong.Code = MapFaultCode::NotJis;
        out.Error(MapFaultLine(wrong));
        return 2;
      }
    } else {
      pattern = sjis;
    }
    for (char c : pattern) {
      if (static_cast<uint8_t>(c) >= 0x80 || request.Code == '2') {
        code = request.Code == '2' ? "jis" : "sjis";
        break;
      }
    }
    if (request.Code == '2' && pattern == request.Word) code = "ascii";
  }
  DriveSectorSource source(dos, drive);
  uint8_t probe[1];
  if (source.Read(0, 1, probe, 0).Status == SectorStatus::NoDrive) {
    Refuse(dos, drive);
    return 2;
  }
  // The map only names the owners of the places found; its faults are --map's to say.
  const std::unique_ptr<Volume> map =
      ReadVolume(source, charset, [](const Volume&, const VolumeFault&) {});
  uint32_t first, last;
  SectorRange(request, first, last);
  bool any = false;
  SearchSectors(
      source, first, last, pattern,
      [&](uint32_t sector, uint32_t offset) {
        any = true;
        SectorInfo at;
        if (map != nullptr) at = map->At(sector);
        std::string line = HexText(sector, 4) + ":" + HexText(offset, 3) + "\t" + code + "\t" +
                           RoleText(at.What, at.FatNumber) + "\t" +
                           (map != nullptr ? map->PathOf(at.Owner, LineStyle(out)) : "-") + "\n";
        out.Write(line);
      },
      [&](uint32_t from, uint32_t to) {
        MapFault skipped{MapFaultCode::SectorsSkipped, drive};
        skipped.First = from;
        skipped.Last = to;
        out.Error(MapFaultLine(skipped));
      });
  return any ? 0 : 1;
}

}  // namespace

int RunMapCommand(DiskServices& dos, TextOut& out, Charset& charset, const MapRequest& request) {
  return request.Find ? RunFind(dos, out, charset, request) : RunMap(dos, out, charset, request);
}

}  // namespace zonpel
