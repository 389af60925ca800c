// Reading one sector. Normal mode trusts the read's status; forced mode (-G) plants a known
// pattern at the start of the buffer before each attempt and counts the read as good when
// the pattern was overwritten, so a drive that delivers data but reports an error still
// reads. With -D it also shows which sector it is at:
//
//   検査中  セクタ  2048<CR>
#include "disk/sector_reader.h"

#include <cstring>

namespace zonpel {

namespace {

constexpr size_t kPatternSize = 4;

// Two patterns, tried in this order: a sector whose data begins with the first one is
// caught by the second.
constexpr uint8_t kFillPatterns[2][kPatternSize] = {
    {0x78, 0x56, 0x34, 0x12},
    {0x21, 0x43, 0x65, 0x87},
};

// 検査中  セクタ%6u\r
constexpr char kProgressLine[] = "\x8C\x9F\x8D\xB8\x92\x86  \x83\x5A\x83\x4E\x83\x5E%6u\r";

}  // namespace

uint16_t ReadSector(RunState& run, uint8_t drive, uint8_t* buffer, uint16_t count, uint16_t first) {
  static_assert(kSectorBufferSize >= kPatternSize);
  const DumpSettings& settings = run.Settings;
  if (settings.ForcedMode == 0) {
    return run.Dos.AbsoluteDiskRead(drive, first, count, buffer, kSectorBufferSize) == 0 ? 0 : 1;
  }

  // Once per call, not per attempt; the carriage return lets the next line overwrite it.
  if (settings.StatusMode != 0) run.Dos.Console().Print(kProgressLine, unsigned{first});

  for (const auto& pattern : kFillPatterns) {
    std::memcpy(buffer, pattern, kPatternSize);
    int result = run.Dos.AbsoluteDiskRead(drive, first, count, buffer, kSectorBufferSize);
    if (std::memcmp(buffer, pattern, kPatternSize) != 0 || result == 0) return 0;
  }
  return 1;
}

}  // namespace zonpel
