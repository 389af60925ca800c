// Joins the host's drives and console into the one services interface.
#include "host/host_services.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/console.h"
#include "host/drives.h"

namespace zonpel {

// Joins the two halves once both exist: the drives learn the encoding of the console's error
// stream, and the console asks the drives about each file before it may be written. The callback
// holds this, so the object must stay at its address while the console can call it.
HostServices::HostServices() : drives_(MakeHostDrives()), console_(MakeHostConsole()) {
  drives_->ReasonsIn(console_->OwnErrors().Encoding);
  // Opening a drive's image or a disk for writing would destroy it before a sector of it is
  // read: refused as a file that cannot be created.
  console_->ForbidOutputFiles(
      [this](const struct stat& file) { return drives_->OutputFileRefusal(FactsOf(file)); });
}
HostServices::~HostServices() = default;

// Here drive 0 is A:, and the result is 0 on success, 1 on failure.
int HostServices::AbsoluteDiskRead(uint8_t drive, uint16_t first, uint16_t count, uint8_t* buffer,
                                   size_t bufferSize) {
  return drives_->AbsoluteDiskRead(drive, first, count, buffer, bufferSize);
}
SectorsRead HostServices::ReadSectors(uint8_t drive, uint32_t first, uint32_t count,
                                      uint8_t* buffer, size_t bufferSize) {
  return drives_->ReadSectors(drive, first, count, buffer, bufferSize);
}
// Here 0 means the current drive and 1 means A:, one more than the index AbsoluteDiskRead takes.
DriveSpace HostServices::QueryDriveSpace(uint8_t driveNumber) {
  return drives_->QueryDriveSpace(driveNumber);
}
void HostServices::WaitKey() { console_->WaitKey(); }
TextStream& HostServices::Console() { return console_->Console(); }
TextStream* HostServices::OpenOutputFile(const char* name) {
  return console_->OpenOutputFile(name);
}
bool HostServices::CloseOutputFile(TextStream* stream) { return console_->CloseOutputFile(stream); }
// Unless why is NothingRead, the line names the drive last passed to QueryDriveSpace, if any,
// rather than drive.
void HostServices::ExplainRefusal(uint8_t drive, Refusal why, uint16_t bytesPerSector) {
  drives_->ExplainRefusal(drive, why, bytesPerSector);
}
void HostServices::ExplainEndOfDump(uint8_t drive, uint16_t sector) {
  drives_->ExplainEndOfDump(drive, sector);
}
OwnStream HostServices::OwnOutput() { return console_->OwnOutput(); }
OwnStream HostServices::OwnErrors() { return console_->OwnErrors(); }
// Gives 0 when output is no terminal, and 80 when the terminal reports no width; size is read only
// after ioctl has filled it.
int HostServices::TerminalColumns() {
  if (isatty(STDOUT_FILENO) != 1) return 0;
  struct winsize size;
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}
// stat follows links, so a link to a directory or to nothing gives false, while a device or FIFO
// gives true.
bool HostServices::NamesFile(const char* word) {
  struct stat st;
  return stat(word, &st) == 0 && !S_ISDIR(st.st_mode);
}
bool HostServices::Finish() { return console_->Finish(); }

}  // namespace zonpel
