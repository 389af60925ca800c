// The drive geometry. Normal mode asks DOS for the drive space; forced mode (-G) asks
// nothing: it measures the sector size from what one read of sector 0 leaves in a buffer
// of question marks, and with -D probes for the last readable sector. A drive that cannot
// be dumped is refused here with:
//
//   <CR LF> このドライブ(ディスク)はダンプできません。<CR LF>
#include "disk/geometry.h"

#include "disk/sector_reader.h"

namespace zonpel {

namespace {

// \n このドライブ(ディスク)はダンプできません。\n
constexpr char kCannotDump[] =
    "\n \x82\xB1\x82\xCC\x83\x68\x83\x89\x83\x43\x83\x75(\x83\x66\x83\x42\x83\x58\x83\x4E)\x82"
    "\xCD\x83\x5F\x83\x93\x83\x76\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81\x42\n";

constexpr uint16_t kForcedSectorsPerCluster = 0xFFFE;  // one below the no-such-drive value
constexpr uint16_t kForcedTotalSectors = 0xFFFE;
constexpr uint8_t kUntouched = 0x3F;  // '?'
constexpr size_t kLineSize = 16;
constexpr uint16_t kCoarseStep = 1024;

static_assert(kSectorBufferSize % kLineSize == 0);

// The sector size that a read left in a buffer of question marks: the end of the last
// 16-byte line whose final byte changed, or 0 when none did.
uint16_t MeasureSectorSize(const SectorBuffer& buffer) {
  for (size_t end = buffer.size(); end >= kLineSize; end -= kLineSize) {
    if (buffer[end - 1] != kUntouched) return static_cast<uint16_t>(end);
  }
  return 0;
}

}  // namespace

uint16_t ProbeLastSector(RunState& run, uint8_t drive) {
  // The progress lines of the reads below start on a fresh line.
  run.Dos.Console().Write("\n");
  uint8_t* buffer = run.Buffer.data();

  uint16_t base = 0;
  while (base <= 0xFFFF - kCoarseStep) {
    if (ReadSector(run, drive, buffer, 1, static_cast<uint16_t>(base + kCoarseStep)) != 0) break;
    base = static_cast<uint16_t>(base + kCoarseStep);
  }
  // Halving steps over the last 1024: base + step never passes 65535.
  for (uint16_t step = kCoarseStep / 2; step != 0; step /= 2) {
    uint16_t candidate = static_cast<uint16_t>(base + step);
    if (ReadSector(run, drive, buffer, 1, candidate) == 0) base = candidate;
  }
  return base;
}

int EstablishDriveGeometry(RunState& run, uint8_t drive) {
  DriveGeometry& geometry = run.Geometry;
  if (run.Settings.ForcedMode == 0) {
    // DOS numbers drives from 1 for A; index 255 wraps to 0, the current drive.
    DriveSpace space = run.Dos.QueryDriveSpace(static_cast<uint8_t>(drive + 1));
    geometry.SectorsPerCluster = space.SectorsPerCluster;
    geometry.BytesPerSector = space.BytesPerSector;
    // The product wraps at 65536; it is taken in 32 bits so that it cannot overflow first.
    geometry.TotalSectors =
        static_cast<uint16_t>(uint32_t{space.TotalClusters} * space.SectorsPerCluster);
  } else {
    geometry.SectorsPerCluster = kForcedSectorsPerCluster;
    geometry.TotalSectors = kForcedTotalSectors;
    // The probe comes first, so its reads and progress lines precede a refusal.
    if (run.Settings.StatusMode != 0) geometry.TotalSectors = ProbeLastSector(run, drive);
    run.Buffer.fill(kUntouched);
    // Read directly: no patterns, no progress line, and its status does not matter, only
    // what landed in the buffer.
    run.Dos.AbsoluteDiskRead(drive, 0, 1, run.Buffer.data(), run.Buffer.size());
    geometry.BytesPerSector = MeasureSectorSize(run.Buffer);
  }

  // A sector larger than the SectorBuffer could not be held, so such a drive is refused too.
  Refusal why;
  if (geometry.SectorsPerCluster == kNoSuchDrive) {
    why = Refusal::NoSuchDrive;
  } else if (geometry.BytesPerSector == 0) {
    why = run.Settings.ForcedMode != 0 ? Refusal::NothingRead : Refusal::NoSectorSize;
  } else if (geometry.BytesPerSector > kSectorBufferSize) {
    why = Refusal::SectorTooLarge;
  } else {
    return 0;
  }
  run.Dos.Console().Write(kCannotDump);
  if (!run.DriveWordExplained) run.Dos.ExplainRefusal(drive, why, geometry.BytesPerSector);
  return 1;
}

}  // namespace zonpel
