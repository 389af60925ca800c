// The Windows implementation of the DOS services: drives over disk images and the real
// drives (drives.h), standard output, output files, keyboard and interrupt (console.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/services.h"

namespace zonpel {

class DriveTable;
class HostConsole;

class HostServices : public DosServices {
 public:
  HostServices();  // reads the ZONPEL_* environment, installs the interrupt handler
  ~HostServices() override;

  int AbsoluteDiskRead(uint8_t drive, uint16_t first, uint16_t count, uint8_t* buffer,
                       size_t bufferSize) override;
  DriveSpace QueryDriveSpace(uint8_t driveNumber) override;
  SectorsRead ReadSectors(uint8_t drive, uint32_t first, uint32_t count, uint8_t* buffer,
                          size_t bufferSize) override;
  void WaitKey() override;
  TextStream& Console() override;
  TextStream* OpenOutputFile(const char* name) override;
  bool CloseOutputFile(TextStream* stream) override;
  void ExplainRefusal(uint8_t drive, Refusal why, uint16_t bytesPerSector) override;
  void ExplainEndOfDump(uint8_t drive, uint16_t sector) override;
  OwnStream OwnOutput() override;
  OwnStream OwnErrors() override;
  int TerminalColumns() override;
  bool NamesFile(const char* word) override;

  // The normal end of the process: flushes every stream and closes open files. Returns
  // false when some output did not go out (standard error has said why).
  bool Finish();

  // The command line as UTF-8 words (Windows hands it over as UTF-16), as argc and an
  // argument vector that lives as long as this object.
  char** Arguments(int& argc);

 private:
  std::unique_ptr<DriveTable> drives_;
  std::unique_ptr<HostConsole> console_;
  std::vector<std::string> words_;
  std::vector<char*> argv_;
};

}  // namespace zonpel
