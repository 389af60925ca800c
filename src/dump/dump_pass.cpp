// The dump pass: establishes the drive geometry, then prints the -D summary or dumps the
// sector range page by page. A page is sixteen line slots under a header such as
//
//   ドライブ名 :A セクタ番号 :0010／0B3F  ページ :1／2
//    +----+   +-----------------------------------------------+  +--------------+
//
// In page mode every page but the run's first waits behind "--- More ---" for a key.
#include "dump/dump_pass.h"

#include "disk/geometry.h"
#include "disk/sector_reader.h"
#include "render/dump_line.h"
#include "status/status_report.h"

namespace zonpel {

namespace {

constexpr uint16_t kBytesPerCellGroup = 16;

// "\n\nドライブ名 :%c セクタ番号 :%04X／%04X  ページ :%u／%u\n +----+   +---...---"
// (47 hyphens at the end)
constexpr char kHeaderTitle[] =
    "\n\n\x83\x68\x83\x89\x83\x43\x83\x75\x96\xBC :%c "
    "\x83\x5A\x83\x4E\x83\x5E\x94\xD4\x8D\x86 :%04X\x81\x5E%04X  "
    "\x83\x79\x81\x5B\x83\x57 :%u\x81\x5E%u\n"
    " +----+   +-----------------------------------------------";
constexpr char kRulerHexMiddle[] = "+  +";  // over the gap between the cells and the column
constexpr char kRulerCharMiddle[] = "-";
constexpr char kRulerEnd[] = "--------------+\n";

constexpr char kMorePrompt[] = "\n  --- More ---";
// Four empty lines after every page keep each page the same height on the console.
constexpr char kPageFiller[] = "\n\n\n\n";

// 出力ファイルに書き込めません｡\n
constexpr char kCannotWriteFile[] =
    "\x8F\x6F\x97\xCD\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8D\x9E"
    "\x82\xDF\x82\xDC\x82\xB9\x82\xF1\xA1\n";

// Whether output has failed, so that nothing more is dumped: a failed output file gets the
// message on standard output; a failed standard output has nowhere to say anything.
bool OutputFailed(RunState& run) {
  TextStream& console = run.Dos.Console();
  if (run.Settings.DumpOutput != &console && run.Settings.DumpOutput->Failed()) {
    console.Write(kCannotWriteFile);
    return true;
  }
  return console.Failed();
}

// On a terminal every write goes out at once. The dump holds its streams instead and hands
// over what they hold after each sector, so that a terminal gets a sector in one write, and
// in page mode before each key wait, so that a page and its prompt go out together.
void HoldStreams(RunState& run) {
  run.Settings.DumpOutput->Hold();
  run.Dos.Console().Hold();
}

void ReleaseStreams(RunState& run) {
  run.Settings.DumpOutput->Release();
  run.Dos.Console().Release();
}

void HandOver(RunState& run) {
  ReleaseStreams(run);
  HoldStreams(run);
}

}  // namespace

uint16_t PagesPerSector(const RunState& run) {
  uint16_t width = run.Settings.CellWidth;
  uint16_t bytes = run.Geometry.BytesPerSector;
  // A page covers 256 bytes per cell group of a line; a partly filled page still counts.
  return static_cast<uint16_t>(((width * 256u + bytes - 1u) / width) / 256u);
}

void PrintPageHeader(RunState& run, uint16_t page) {
  TextStream& out = *run.Settings.DumpOutput;
  out.Print(kHeaderTitle, static_cast<unsigned char>('A' + run.Settings.DriveIndex),
            unsigned{run.Sector}, unsigned{run.Geometry.TotalSectors}, unsigned{page},
            unsigned{PagesPerSector(run)});
  out.Write(run.Settings.CellWidth == 1 ? kRulerHexMiddle : kRulerCharMiddle);
  out.Write(kRulerEnd);
}

int RunDumpPass(RunState& run) {
  const DumpSettings& settings = run.Settings;
  if (EstablishDriveGeometry(run, settings.DriveIndex) != 0) return 1;
  const DriveGeometry& geometry = run.Geometry;

  if (settings.StatusMode == 1) {
    ReportDiskStatus(run, settings.DriveIndex, geometry.TotalSectors, geometry.BytesPerSector);
    return 0;
  }

  // -L decides the range when given, then -E; without either it runs to TotalSectors.
  // Everything is 16-bit: a range whose end wraps below its start dumps nothing.
  uint16_t lastSector = settings.LastSector;
  if (settings.SectorCount != 0) {
    lastSector = static_cast<uint16_t>(settings.FirstSector + settings.SectorCount - 1);
  } else if (lastSector == 0) {
    lastSector = geometry.TotalSectors;
  }
  const uint16_t endSector = static_cast<uint16_t>(lastSector + 1);

  // The address of the first line is the byte offset of the first sector, in 16-byte units,
  // wrapping like the counter itself.
  run.LineAddress =
      static_cast<uint16_t>((geometry.BytesPerSector / kBytesPerCellGroup) * settings.FirstSector);
  const uint16_t pagesPerSector = PagesPerSector(run);
  bool firstPage = true;
  TextStream& console = run.Dos.Console();

  HoldStreams(run);
  for (run.Sector = settings.FirstSector; run.Sector < endSector; ++run.Sector) {
    // A read may deliver less than a whole sector (a short sector of an emulator image, a
    // forced read of a damaged one); what it leaves out must not show the previous sector's
    // bytes as this one's, so every sector starts from a clean buffer.
    run.Buffer.fill(0);
    // The first failed read ends the dump: what is printed stays, standard output says no
    // more, and standard error says where and why, so that a short dump is known as one.
    if (ReadSector(run, settings.DriveIndex, run.Buffer.data(), 1, run.Sector) != 0) {
      run.Dos.ExplainEndOfDump(settings.DriveIndex, run.Sector);
      break;
    }
    for (uint16_t page = 1; page <= pagesPerSector; ++page) {
      if (firstPage || settings.PageMode == 1) {
        if (!firstPage) {
          console.Write(kMorePrompt);
          HandOver(run);
          if (OutputFailed(run)) return 1;
          run.Dos.WaitKey();
          if (OutputFailed(run)) return 1;
        }
        PrintPageHeader(run, page);
        firstPage = false;
      }
      PrintDumpPage(run, page);  // the sixteen slots, PrintDumpLine for each
      if (settings.PageMode == 1) console.Write(kPageFiller);
      // A failed write ends the dump: a dump that looks whole must be whole.
      if (OutputFailed(run)) return 1;
    }
    // In page mode the sector's last page waits for the prompt that follows it.
    if (settings.PageMode == 0) HandOver(run);
    if (OutputFailed(run)) return 1;
  }
  ReleaseStreams(run);

  // The last block of the file goes out at the close, so its failure is a write failure too.
  if (settings.OutputFileName[0] != '\0' && !run.Dos.CloseOutputFile(settings.DumpOutput)) {
    console.Write(kCannotWriteFile);
    return 1;
  }
  return 0;
}

}  // namespace zonpel
