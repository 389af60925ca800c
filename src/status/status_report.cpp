// The -D summary of a drive, four writes to standard output:
//
//   ＤＩＳＫ  ＤＡＴＡ      ＤＲＩＶＥ:Ａ
//   ＳＥＣＴＥＲ  ／  ＤＲＩＶＥ   ：     2880 （0x0B40）
//   ＢＹＴＥ      ／  ＳＥＣＴＥＲ ：      512 （0x0200）
//   ＢＹＴＥ      ／  ＤＲＩＶＥ   ：  1474560 （1.4ＭＢ）
#include "status/status_report.h"

#include "core/texts.h"

namespace zonpel {

namespace {

// Trail bytes after the lead byte 0x82 of the fullwidth letters.
constexpr uint8_t kFullwidthLetterBase = 0x60;  // Ａ
constexpr uint8_t kKiloTrail = 0x8B;            // ｋ
constexpr uint8_t kMegaTrail = 0x6C;            // Ｍ

// "\n\n%s\n  ＤＩＳＫ  ＤＡＴＡ      ＤＲＩＶＥ:\x82%c\n\n"
constexpr char kDiskLine[] =
    "\n\n%s\n  \x82\x63\x82\x68\x82\x72\x82\x6A  \x82\x63\x82\x60\x82\x73\x82\x60      "
    "\x82\x63\x82\x71\x82\x68\x82\x75\x82\x64:\x82%c\n\n";
// "  ＳＥＣＴＥＲ  ／  ＤＲＩＶＥ   ： %8u （0x%04X）\n"
constexpr char kSectorsLine[] =
    "  \x82\x72\x82\x64\x82\x62\x82\x73\x82\x64\x82\x71  \x81\x5E  "
    "\x82\x63\x82\x71\x82\x68\x82\x75\x82\x64   \x81\x46 %8u \x81\x69"
    "0x%04X\x81\x6A\n";
// "  ＢＹＴＥ      ／  ＳＥＣＴＥＲ ： %8u （0x%04X）\n\n"
constexpr char kBytesPerSectorLine[] =
    "  \x82\x61\x82\x78\x82\x73\x82\x64      \x81\x5E  "
    "\x82\x72\x82\x64\x82\x62\x82\x73\x82\x64\x82\x71 \x81\x46 %8u \x81\x69"
    "0x%04X\x81\x6A\n\n";
// "  ＢＹＴＥ      ／  ＤＲＩＶＥ   ： %8lu （%lu.%lu\x82%cＢ）\n"
constexpr char kBytesPerDriveLine[] =
    "  \x82\x61\x82\x78\x82\x73\x82\x64      \x81\x5E  "
    "\x82\x63\x82\x71\x82\x68\x82\x75\x82\x64   \x81\x46 %8lu \x81\x69"
    "%lu.%lu\x82%c\x82\x61\x81\x6A\n";

}  // namespace

DisplaySize ComputeDisplaySize(uint32_t bytesPerDrive) {
  DisplaySize size;
  if ((bytesPerDrive >> 10) <= 1023) {
    size.Whole = bytesPerDrive >> 10;
    uint32_t rest = bytesPerDrive - (size.Whole << 10);
    // 102 and 51 stand for a tenth of 1024 and half of that: the digit is rounded.
    size.Tenths = (rest + 51) / 102;
    size.UnitTrail = kKiloTrail;
  } else {
    size.Whole = bytesPerDrive >> 20;
    uint32_t rest = bytesPerDrive - (size.Whole << 20);
    size.Tenths = (rest + 52429) / 104858;
    size.UnitTrail = kMegaTrail;
  }
  // Rounding up from .95 carries into the whole part; the unit stays.
  if (size.Tenths == 10) {
    size.Whole += 1;
    size.Tenths = 0;
  }
  return size;
}

void ReportDiskStatus(RunState& run, uint8_t drive, uint16_t totalSectors,
                      uint16_t bytesPerSector) {
  TextStream& out = run.Dos.Console();
  uint32_t bytesPerDrive = uint32_t{totalSectors} * bytesPerSector;
  DisplaySize size = ComputeDisplaySize(bytesPerDrive);

  out.Print(kDiskLine, kBanner, static_cast<unsigned char>(kFullwidthLetterBase + drive));
  out.Print(kSectorsLine, unsigned{totalSectors}, unsigned{totalSectors});
  out.Print(kBytesPerSectorLine, unsigned{bytesPerSector}, unsigned{bytesPerSector});
  out.Print(kBytesPerDriveLine, static_cast<unsigned long>(bytesPerDrive),
            static_cast<unsigned long>(size.Whole), static_cast<unsigned long>(size.Tenths),
            size.UnitTrail);
}

}  // namespace zonpel
