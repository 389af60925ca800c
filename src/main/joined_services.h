// The one DosServices of every host: the disk half served by the drive table, the console
// half by the host's console (each host's MakeHostDrives and MakeHostConsole make them);
// main joins them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "core/services.h"
#include "core/text_stream.h"
#include "drives/drive_table.h"

namespace zonpel {

class JoinedServices : public DosServices {
 public:
  // The drive table says its reasons in standard error's encoding, and refuses the output
  // files that would destroy a drive.
  JoinedServices(std::unique_ptr<DriveTable> drives, std::unique_ptr<HostConsole> console);
  ~JoinedServices() override;

  int AbsoluteDiskRead(uint8_t drive, uint16_t first, uint16_t count, uint8_t* buffer,
                       size_t bufferSize) override;
  DriveSpace QueryDriveSpace(uint8_t driveNumber) override;
  SectorsRead ReadSectors(uint8_t drive, uint32_t first, uint32_t count, uint8_t* buffer,
                          size_t bufferSize) override;
  void WaitKey() override;
  TextStream& Console() override;
  TextStream* OpenOutputFile(const char* name) override;
  bool CloseOutputFile(TextStream* stream) override;
  std::unique_ptr<WholeFile> CreateWholeFile(const char* name) override;
  void ExplainRefusal(uint8_t drive, Refusal why, uint16_t bytesPerSector) override;
  void ExplainEndOfDump(uint8_t drive, uint16_t sector) override;
  void ExplainZeroedSectors(uint8_t drive, uint32_t sector, uint32_t count,
                            uint32_t reason) override;
  bool DescribeDrive(uint8_t drive, DriveReport& report) override;
  OwnStream OwnOutput() override;
  OwnStream OwnErrors() override;
  int TerminalColumns() override;
  ByteSink* OutputBytes() override;
  bool ErrorsAtTerminal() override;
  int ErrorColumns() override;
  Terminal* ScreenTerminal() override;
  bool NamesFile(const char* word) override;
  bool NamesDirectory(const char* word) override;
  std::string WriteRefusal(const char* path) override;

  // The normal end of the process: flushes every stream and closes open files. Returns
  // false when some output did not go out (standard error has said why).
  bool Finish();

 private:
  std::unique_ptr<DriveTable> drives_;
  std::unique_ptr<HostConsole> console_;
};

}  // namespace zonpel
