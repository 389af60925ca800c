// The DOS services that zonpel uses, as one interface. zonpel reaches disks,
// keyboard, console and output file only through it; the host layer implements it over
// disk images, tests put fakes behind it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/text_stream.h"

namespace zonpel {

// What QueryDriveSpace returns. SectorsPerCluster 0xFFFF means no such drive.
struct DriveSpace {
  uint16_t SectorsPerCluster;
  uint16_t FreeClusters;
  uint16_t BytesPerSector;
  uint16_t TotalClusters;
};

inline constexpr uint16_t kNoSuchDrive = 0xFFFF;

class DosServices {
 public:
  virtual ~DosServices() = default;

  // Reads count logical sectors from first on, drive 0 = A:, into buffer, never past
  // bufferSize. Returns 0 for success and 1 for failure; a failed read may still have
  // delivered bytes at the start of the buffer. Bytes after the delivered ones stay as they
  // were.
  virtual int AbsoluteDiskRead(uint8_t drive, uint16_t first, uint16_t count, uint8_t* buffer,
                               size_t bufferSize) = 0;

  // Drive number 1 = A:, 0 = the current drive. An invalid or unreadable drive returns
  // SectorsPerCluster 0xFFFF and zeros.
  virtual DriveSpace QueryDriveSpace(uint8_t driveNumber) = 0;

  // Discards typed-ahead keys, then waits for one key without echo and discards it.
  // Standard output is flushed first, so a prompt is on screen.
  virtual void WaitKey() = 0;

  // Standard output, a text stream.
  virtual TextStream& Console() = 0;

  // Opens name for writing as a text stream (created, or emptied when it exists).
  // Returns nullptr when the file cannot be created.
  virtual TextStream* OpenOutputFile(const char* name) = 0;

  // Flushes and closes a stream that OpenOutputFile gave. Returns false when its bytes did
  // not all reach the file.
  virtual bool CloseOutputFile(TextStream* stream) = 0;
};

}  // namespace zonpel
