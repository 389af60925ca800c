// The command lines of --info and --raw, the lines --info writes, and the copy --raw makes:
//
//   container: D88
//   d88 name: GAME
//   sectors: 1232
//   sector size: 1024 (0000-04CF)
//   track 0/0: 8 sectors, R 1-8, size 1024; R 5: status B0 (CRC error)
#include "container/container_command.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/hex.h"
#include "images/boot_sector.h"
#include "text/error_line.h"
#include "text/fit_columns.h"
#include "text/own_text.h"
#include "text/translate.h"

namespace zonpel {

namespace {

// The largest sector that any drive delivers (a size that ZONPEL_SECTOR_SIZE_X forces).
constexpr size_t kLargestSector = 65535;
// What --raw gathers before one write: a multiple of the largest sector's room.
constexpr size_t kRawBuffer = 16 * 65536;
static_assert(kRawBuffer >= 2 * kLargestSector);
// The columns that the progress line of --raw fills and clears: one less than a terminal of
// 80 has (or a narrower one), so that the cursor never wraps.
constexpr size_t kProgressWidth = 79;
// The most of a value that goes into one piece of a line (a piece ends before a byte that
// continues a UTF-8 character): escaped, each byte at most four, it fits a line whole.
constexpr size_t kPiece = 200;
static_assert(4 * kPiece + 8 < ErrorLine::kMaxSize);

// Says why the drive was refused, as a dump would.
void Refuse(DosServices& dos, uint8_t drive) {
  if (drive < kNoDriveIndex) dos.QueryDriveSpace(static_cast<uint8_t>(drive + 1));
  dos.ExplainRefusal(drive, Refusal::NoSuchDrive, 0);
}

// Writes "name: value" and its line end to out, the value escaped as every text from outside
// is; a long value goes out in pieces, none cut.
void WriteInfoLine(const OwnStream& out, const std::string& name, const std::string& value) {
  if (out.Sink == nullptr) return;
  const ErrorLine building =
      ErrorLine(OwnStream{nullptr, out.Encoding, out.BackslashPaths}).Blank();
  auto put = [&out](const ErrorLine& piece) {
    const std::string_view text = piece.View();
    out.Sink->Put(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  };
  ErrorLine head = building.Blank();
  put(head.Path(name.c_str()).Text(": "));
  for (size_t at = 0; at < value.size();) {
    size_t size = value.size() - at < kPiece ? value.size() - at : kPiece;
    while (at + size < value.size() && (static_cast<uint8_t>(value[at + size]) & 0xC0) == 0x80) {
      --size;  // a piece ends where a character does
    }
    ErrorLine piece = building.Blank();
    put(piece.Path(value.substr(at, size).c_str()));
    at += size;
  }
  out.Sink->Put(reinterpret_cast<const uint8_t*>("\n"), 1);
}

const char* FatType(const BootSector& boot) {
  const uint32_t clusters = DataClusters(boot);
  if (clusters < 4085) return "FAT12";
  if (clusters < 65525) return "FAT16";
  return "FAT32";
}

// The boot sector's lines, as a dump reads sector 0.
void BootLines(DosServices& dos, uint8_t drive, std::vector<InfoLine>& lines) {
  std::vector<uint8_t> sector(kLargestSector);
  SectorsRead read = dos.ReadSectors(drive, 0, 1, sector.data(), sector.size());
  BootSector boot;
  if (read.Status != SectorStatus::Ok) {
    lines.push_back({"boot sector", Tr(N_("none: sector 0 cannot be read"))});
    return;
  }
  if (!ParseBootSector(sector.data(), read.Delivered, boot)) {
    lines.push_back({"boot sector", Tr(N_("none: sector 0 holds no valid FAT boot sector"))});
    return;
  }
  const std::string media = "0x" + HexText(sector[0x15], 2);
  lines.push_back({"boot bytes per sector", std::to_string(boot.BytesPerSector)});
  lines.push_back({"boot sectors per cluster", std::to_string(boot.SectorsPerCluster)});
  lines.push_back({"boot reserved sectors", std::to_string(boot.ReservedSectors)});
  lines.push_back({"boot fats", std::to_string(boot.NumberOfFats)});
  lines.push_back({"boot root entries", std::to_string(boot.RootEntries)});
  lines.push_back({"boot total sectors", std::to_string(boot.TotalSectors)});
  lines.push_back({"boot media", media});
  lines.push_back({"boot sectors per fat", std::to_string(boot.SectorsPerFat)});
  lines.push_back({"boot fat type", FatType(boot)});
}

int RunInfo(DosServices& dos, const ContainerRequest& request) {
  const uint8_t drive = request.Drive;
  DriveReport report;
  if (drive >= kNoDriveIndex || !dos.DescribeDrive(drive, report)) {
    Refuse(dos, drive);
    return 2;
  }
  std::vector<InfoLine> lines = std::move(report.Lines);
  BootLines(dos, drive, lines);
  const OwnStream out = dos.OwnOutput();
  for (const InfoLine& line : lines) WriteInfoLine(out, line.Name, line.Value);
  // The refusal is worded, its paths escaped, as on standard error.
  if (!report.Refusal.empty()) WriteOwnText(out, "refused: " + report.Refusal + "\n");
  for (const InfoLine& line : report.Tracks) WriteInfoLine(out, line.Name, line.Value);
  return out.Sink != nullptr && out.Sink->Failed() ? 1 : 0;
}

// The progress line of --raw on a terminal: drawn once a run has taken a second, then at
// most four times a second, and cleared at the end.
class Progress {
 public:
  Progress(DosServices& dos, uint8_t drive, uint64_t first, uint64_t end)
      : errors_(dos.ErrorsAtTerminal() ? dos.OwnErrors() : OwnStream{}),
        drive_(drive),
        first_(first),
        end_(end),
        start_(std::chrono::steady_clock::now()),
        columns_(dos.ErrorColumns()) {}

  void At(uint64_t sector) {
    if (errors_.Sink == nullptr || (sector & 1023) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < std::chrono::seconds(1) || now - drawn_ < std::chrono::milliseconds(250)) {
      return;
    }
    drawn_ = now;
    const uint64_t done = sector - first_, all = end_ - first_;
    const uint32_t last = static_cast<uint32_t>(end_ - 1);
    const int digits = last > 0xFFFF ? 8 : 4;
    ErrorLine line(OwnStream{nullptr, errors_.Encoding, errors_.BackslashPaths});
    line.Drive(drive_).Text(" ");
    line.Say(N_("--raw at sector {0} of {1}-{2} ({3}%)"),
             {Arg::Hex(static_cast<uint32_t>(sector), digits),
              Arg::Hex(static_cast<uint32_t>(first_), digits), Arg::Hex(last, digits),
              Arg::Number(all == 0 ? 100 : done * 100 / all)});
    // Drawn over the line before from its first column, blanks after it to a fixed width,
    // so that no terminal control is needed (a console of old draws none).
    // The line is measured in columns (a Japanese character fills two) and fits a terminal
    // narrower than 80 too.
    std::string shown(line.View());
    const size_t used = errors_.Encoding == OwnEncoding::ShiftJis
                            ? FitShiftJisColumns(shown, Width())
                            : FitColumns(shown, Width());
    std::string text = "\r" + shown;
    if (used < Width()) text.append(Width() - used, ' ');
    errors_.Sink->Put(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    shown_ = true;
  }

  // Takes the line away, before another line on standard error or at the end.
  void Clear() {
    if (!shown_) return;
    std::string clear(Width() + 2, ' ');  // CR, blanks, CR
    clear.front() = clear.back() = '\r';
    errors_.Sink->Put(reinterpret_cast<const uint8_t*>(clear.data()), clear.size());
    shown_ = false;
  }

 private:
  OwnStream errors_;
  uint8_t drive_;
  uint64_t first_, end_;
  std::chrono::steady_clock::time_point start_, drawn_;
  int columns_;

  size_t Width() const {
    return columns_ > 1 && static_cast<size_t>(columns_ - 1) < kProgressWidth
               ? static_cast<size_t>(columns_ - 1)
               : kProgressWidth;
  }
  bool shown_ = false;
};

int RunRaw(DosServices& dos, const ContainerRequest& request) {
  const uint8_t drive = request.Drive;
  DriveReport report;
  if (drive >= kNoDriveIndex || !dos.DescribeDrive(drive, report)) {
    Refuse(dos, drive);
    return 2;
  }
  // The sectors from -B on to -E or for -L (-L over -E, as in a dump), up to the end of what
  // a plain image of the drive holds.
  uint64_t end = report.PlainSectors;
  if (request.HasLast && uint64_t{request.Last} + 1 < end) end = uint64_t{request.Last} + 1;
  if (request.HasCount && uint64_t{request.First} + request.Count < end) {
    end = uint64_t{request.First} + request.Count;
  }
  if (end > uint64_t{0xFFFFFFFF} + 1) end = uint64_t{0xFFFFFFFF} + 1;

  std::unique_ptr<WholeFile> file;
  ByteSink* out = nullptr;
  if (std::strcmp(request.File, "-") == 0) {
    out = dos.OutputBytes();
  } else {
    file = dos.CreateWholeFile(request.File);
    out = file.get();
  }
  if (out == nullptr) return 1;

  std::vector<uint8_t> buffer(kRawBuffer);
  size_t at = 0;
  int status = 0;
  Progress progress(dos, drive, request.First, end);
  // A run of sectors that failed alike is told in one line.
  uint32_t zeroFirst = 0, zeroCount = 0, zeroReason = 0;
  auto tell = [&]() {
    if (zeroCount == 0) return;
    progress.Clear();
    dos.ExplainZeroedSectors(drive, zeroFirst, zeroCount, zeroReason);
    zeroCount = 0;
  };
  for (uint64_t s = request.First; s < end && !out->Failed(); ++s) {
    if (kRawBuffer - at < kLargestSector) {
      out->Put(buffer.data(), at);
      at = 0;
    }
    const uint32_t sector = static_cast<uint32_t>(s);
    SectorsRead read = dos.ReadSectors(drive, sector, 1, buffer.data() + at, kRawBuffer - at);
    if (read.Status == SectorStatus::Ok) {
      at += read.Delivered;
      progress.At(s);
      continue;
    }
    if (read.Status != SectorStatus::Failed) break;  // past the end: the image ends
    // The sector keeps its room, as zeros, so that what follows stays in its place.
    std::memset(buffer.data() + at, 0, read.FailedSize);
    at += read.FailedSize;
    status = 1;
    if (zeroCount != 0 && zeroFirst + zeroCount == sector && zeroReason == read.Reason) {
      ++zeroCount;
    } else {
      tell();
      zeroFirst = sector;
      zeroCount = 1;
      zeroReason = read.Reason;
    }
  }
  tell();
  progress.Clear();
  if (!out->Failed()) out->Put(buffer.data(), at);
  out->Flush();
  const bool written = file ? file->Commit() : !out->Failed();
  return written ? status : 1;
}

}  // namespace

int RunContainerCommand(DosServices& dos, const ContainerRequest& request) {
  return request.Raw ? RunRaw(dos, request) : RunInfo(dos, request);
}

}  // namespace zonpel
