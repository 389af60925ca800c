// The state of one run: the settings that the command line fills, the drive geometry, the
// fixed buffers and the line address counter, and the services they are reached through.
// Passed by reference to every function, so that a test can run zonpel twice in one
// process.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/host_files.h"
#include "core/services.h"
#include "core/settings.h"

namespace zonpel {

enum class CharCode : uint8_t { Ascii = 0, ShiftJis = 1, Jis = 2 };

inline constexpr size_t kSectorBufferSize = 2048;  // the largest sector zonpel takes
inline constexpr size_t kLineChars = 64;           // characters of a character-only line
inline constexpr size_t kLineTextSize = kLineChars + 1;
inline constexpr size_t kDefaultFileNameSize = sizeof "Z_DRIVE.DMP";

using SectorBuffer = std::array<uint8_t, kSectorBufferSize>;
using LineText = std::array<uint8_t, kLineTextSize>;

struct DumpSettings {
  uint8_t DriveIndex = 0;    // 0 for A
  uint8_t PageMode = 0;      // -P
  uint16_t FirstSector = 0;  // -B
  uint16_t LastSector = 0;   // -E; 0 for not given
  uint16_t SectorCount = 0;  // -L; 0 for not given
  uint16_t CellWidth = 1;    // 1, or 4 with -C
  CharCode Code = CharCode::ShiftJis;
  const char* OutputFileName = "";  // empty, or the -F name (points into the argument vector
                                    // or at DefaultFileName)
  char DefaultFileName[kDefaultFileNameSize] = "Z_DRIVE.DMP";  // Z replaced by the drive word
  uint8_t StatusMode = 0;                                      // -D
  uint8_t ForcedMode = 0;                                      // -G
  TextStream* DumpOutput = nullptr;  // standard output, or the -F file once opened
};

struct DriveGeometry {
  uint16_t SectorsPerCluster = 0;
  uint16_t BytesPerSector = 0;
  uint16_t TotalSectors = 0;
};

struct RunState {
  explicit RunState(DosServices& dos) : Dos(dos) {}

  DosServices& Dos;
  DumpSettings Settings;
  DriveGeometry Geometry;
  SectorBuffer Buffer = {};
  LineText Text = {};
  uint16_t LineAddress = 0;  // in units of 16 bytes, wraps from 0xFFFF to 0
  uint16_t Sector = 0;       // the sector that the dump pass is on; the settings stay as given
  // Standard error has said already why the drive word is not what its user meant (an
  // option or a file given as the drive): a refused drive adds no reason of its own.
  bool DriveWordExplained = false;
  // Where --copy writes its files (the host's, set by the program's entry); nullptr: nowhere.
  HostFiles* Files = nullptr;
  // What the environment gave the run (main reads it once); nullptr: no variable is set.
  const zonpel::Settings* Environment = nullptr;
};

}  // namespace zonpel
