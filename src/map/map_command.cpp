// The command lines of --map and --find, and the lines they write:
//
//   0000-0000	boot	-	-
//   0021-0024	file	2-5	/DOC/MEMO.TXT
//   0021:1F0	sjis	file	/DOC/MEMO.TXT
#include "map/map_command.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/run_state.h"
#include "map/map_runs.h"
#include "map/picture.h"
#include "map/text_search.h"
#include "volume/fat_volume.h"

namespace zonpel {

namespace {

constexpr uint8_t kDriveLetters = 26;

// What the words after the drive asked for.
struct MapRequest {
  bool Find = false;
  const char* DriveWord = nullptr;
  const char* Word = nullptr;  // PATH or TEXT
  bool Picture = false;
  uint32_t First = 0;
  bool HasLast = false, HasCount = false;
  uint32_t Last = 0, Count = 0;
  char Code = '1';
};

uint32_t HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10u;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10u;
  return 0;
}

// The value from the word's third character on, as the dump reads it (any other character
// counts as the digit 0), but eight digits: 32 bits.
uint32_t Hex32(const char* word) {
  uint32_t value = 0;
  for (size_t i = 2; i < 10 && word[i] != '\0'; ++i) {
    value = value * 16 + HexDigit(static_cast<uint8_t>(word[i]));
  }
  return value;
}

std::string HexText(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Reads the words after the first; false (with the reason said) when they are wrong.
bool ReadRequest(TextOut& out, int argc, char** argv, MapRequest& request) {
  const char* command = argv[1];
  request.Find = std::strcmp(command, "--find") == 0;
  const char* expected = request.Find ? "TEXT" : "PATH";
  auto wrong = [&](const std::string& why) {
    out.Error(std::string(command) + ": " + why + "; see zonpel --help");
    return false;
  };
  if (argc < 3) return wrong("a drive is expected (such as A:)");
  request.DriveWord = argv[2];
  bool words = false;  // after --, every word is PATH or TEXT
  for (int i = 3; i < argc; ++i) {
    const char* w = argv[i];
    if (!words && std::strcmp(w, "--") == 0) {
      words = true;
      continue;
    }
    if (words || w[0] != '-') {
      if (request.Word != nullptr) {
        return wrong(std::string("one ") + expected + " is expected, and " + argv[i] +
                     " is a second");
      }
      request.Word = w;
      continue;
    }
    if (!request.Find && std::strcmp(w, "--picture") == 0) {
      request.Picture = true;
      continue;
    }
    bool known = true;
    switch (w[1]) {
      case 'B':
      case 'b':
        request.First = Hex32(w);
        break;
      case 'E':
      case 'e':
        request.Last = Hex32(w);
        request.HasLast = request.Last != 0;
        break;
      case 'L':
      case 'l':
        request.Count = Hex32(w);
        request.HasCount = request.Count != 0;
        break;
      case '0':
      case 'O':
      case 'o':
      case '1':
      case '2':
        known = request.Find && w[2] == '\0';
        request.Code = w[1] == '1' || w[1] == '2' ? w[1] : '0';
        break;
      default:
        known = false;
    }
    if (!known) {
      return wrong(std::string("unknown option ") + w +
                   (request.Find ? " (-B, -E, -L, -0, -1 or -2 are its options)"
                                 : " (-B, -E, -L or --picture are its options)"));
    }
  }
  if (request.Find && (request.Word == nullptr || request.Word[0] == '\0')) {
    return wrong("a TEXT to look for is expected after the drive");
  }
  return true;
}

uint8_t DriveIndex(const char* word) {
  uint8_t c = static_cast<uint8_t>(word[0]);
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A');
  return kDriveLetters;
}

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

// The words of a PATH, "/" or "\" separated; empty ones (a leading "/") dropped.
std::vector<std::string> PathWords(const char* path) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = path;; ++p) {
    if (*p == '/' || *p == '\\' || *p == '\0') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
  return words;
}

std::string RoleText(Role role, uint32_t fatNumber) {
  std::string text = RoleWord(role);
  if (role == Role::Fat) text += std::to_string(fatNumber);
  return text;
}

std::string RunLine(const FatVolume& map, const MapRun& run) {
  std::string line = HexText(run.First, 4) + "-" + HexText(run.Last, 4) + "\t" +
                     RoleText(run.What, run.FatNumber) + "\t";
  if (!run.HasClusters) {
    line += "-";
  } else if (run.FirstCluster == run.LastCluster) {
    line += HexText(run.FirstCluster, 1);
  } else {
    line += HexText(run.FirstCluster, 1) + "-" + HexText(run.LastCluster, 1);
  }
  line += "\t";
  line += run.Owner == FatVolume::kNoOwner ? "-" : map.PathOf(run.Owner);
  line += "\n";
  return line;
}

// Says why the drive was refused, as a dump would.
void Refuse(DosServices& dos, uint8_t drive) {
  if (drive < kDriveLetters) dos.QueryDriveSpace(static_cast<uint8_t>(drive + 1));
  dos.ExplainRefusal(drive, Refusal::NoSuchDrive, 0);
}

int RunMap(DosServices& dos, TextOut& out, Charset& charset, const MapRequest& request) {
  uint8_t drive = DriveIndex(request.DriveWord);
  if (drive >= kDriveLetters) {
    Refuse(dos, drive);
    return 2;
  }
  std::string prefix = std::string(1, static_cast<char>('A' + drive)) + ": ";
  DriveSectorSource source(dos, drive);
  FatVolume map;
  FaultReport report = [&](const VolumeFault& fault) {
    out.Error(prefix + map.PathOf(fault.Owner) + ": " + fault.What);
  };
  if (!map.Build(source, charset, report)) {
    Refuse(dos, drive);
    return 2;
  }
  // A drive that a dump refuses is refused here too: what the map finds could not be
  // dumped.
  const uint32_t sectorSize = map.Layout().BytesPerSector;
  if (sectorSize > kSectorBufferSize) {
    dos.QueryDriveSpace(static_cast<uint8_t>(drive + 1));
    dos.ExplainRefusal(drive, Refusal::SectorTooLarge, static_cast<uint16_t>(sectorSize));
    return 2;
  }
  uint32_t target = FatVolume::kNoOwner;
  if (request.Word != nullptr) {
    DirEntry entry;
    if (map.Find(PathWords(request.Word), entry)) target = entry.Owner;
    if (target == FatVolume::kNoOwner) {
      std::string path;
      AppendEscaped(request.Word, path, true);
      out.Error(prefix + path + ": no such file or directory on the drive");
      return 1;
    }
  }
  uint32_t first, last;
  SectorRange(request, first, last);
  if (request.Picture) {
    DrawPicture(map, target, first, last, out);
    return 0;
  }
  ForEachRun(map, first, last, [&](const MapRun& run) {
    if (request.Word == nullptr) {
      out.Write(RunLine(map, run));
      return;
    }
    if (run.Owner == target) {
      out.Write(RunLine(map, run));
      return;
    }
    if (run.What != Role::Cross) return;
    // A cross-linked cluster that the target shares with the owner that took it first.
    const uint32_t spc = map.Layout().SectorsPerCluster;
    for (uint32_t c = run.FirstCluster; c <= run.LastCluster; ++c) {
      if (!map.OwnsCluster(target, c)) continue;
      MapRun one = run;
      uint64_t start = map.ClusterSector(c);
      one.First = static_cast<uint32_t>(std::max<uint64_t>(start, run.First));
      one.Last = static_cast<uint32_t>(std::min<uint64_t>(start + spc - 1, run.Last));
      one.FirstCluster = one.LastCluster = c;
      one.Owner = target;
      out.Write(RunLine(map, one));
    }
  });
  return 0;
}

int RunFind(DosServices& dos, TextOut& out, Charset& charset, const MapRequest& request) {
  uint8_t drive = DriveIndex(request.DriveWord);
  if (drive >= kDriveLetters) {
    Refuse(dos, drive);
    return 2;
  }
  std::string prefix = std::string(1, static_cast<char>('A' + drive)) + ": ";
  std::string pattern;
  const char* code = "ascii";
  if (request.Code == '0') {
    pattern = request.Word;
  } else {
    std::string sjis, shown;
    AppendEscaped(request.Word, shown, true);
    if (!charset.ToShiftJis(request.Word, sjis)) {
      out.Error("--find: " + shown + " has characters that Shift_JIS cannot hold");
      return 2;
    }
    if (request.Code == '2') {
      if (!ShiftJisToJis(sjis, pattern)) {
        out.Error("--find: " + shown + " has characters that JIS X 0208 cannot hold");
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
  FatVolume map;
  // The map only names the owners of the places found; its faults are --map's to say.
  FaultReport report = [](const VolumeFault&) {};
  bool fat = map.Build(source, charset, report);
  uint32_t first, last;
  SectorRange(request, first, last);
  bool any = false;
  SearchSectors(
      source, first, last, pattern,
      [&](uint32_t sector, uint32_t offset) {
        any = true;
        SectorInfo at;
        if (fat) at = map.At(sector);
        std::string line = HexText(sector, 4) + ":" + HexText(offset, 3) + "\t" + code + "\t" +
                           RoleText(at.What, at.FatNumber) + "\t" + map.PathOf(at.Owner) + "\n";
        out.Write(line);
      },
      [&](uint32_t from, uint32_t to) {
        out.Error(prefix + "sectors " + HexText(from, 4) + "-" + HexText(to, 4) +
                  " cannot be read; they are skipped");
      });
  return any ? 0 : 1;
}

}  // namespace

bool IsMapCommand(const char* word) {
  return std::strcmp(word, "--map") == 0 || std::strcmp(word, "--find") == 0;
}

int RunMapCommand(DosServices& dos, TextOut& out, Charset& charset, int argc, char** argv) {
  MapRequest request;
  if (!ReadRequest(out, argc, argv, request)) return 2;
  return request.Find ? RunFind(dos, out, charset, request) : RunMap(dos, out, charset, request);
}

}  // namespace zonpel
