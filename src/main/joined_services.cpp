// Joins the drive table and a host's console into the one services interface.
#include "main/joined_services.h"

#include <utility>

namespace zonpel {

// Both pointers are used at once in the body, so neither may be null. The console is handed a
// callback that holds this object's address. The address stays valid because the unique_ptr
// members forbid copying and the declared destructor keeps a move from being generated.
JoinedServices::JoinedServices(std::unique_ptr<DriveTable> drives,
                               std::unique_ptr<HostConsole> console)
    : drives_(std::move(drives)), console_(std::move(console)) {
  // The drive table is made without a console, so it learns here, before the services are used,
  // where its reasons go.
  drives_->ReasonsIn(console_->OwnErrors());
  // Opening a device or a drive's image for writing would destroy it before a sector of it
  // is read: refused as a file that cannot be created.
  console_->ForbidOutputFiles([this](const FileFacts& file, FileWriter writer) {
    return drives_->OutputFileRefusal(file, writer);
  });
}
// Members are destroyed in reverse order of declaration, console_ first. The callback reaches
// drives_ through this object, so drives_ must stay declared before console_ to be there while the
// console ends.
JoinedServices::~JoinedServices() = default;

// Sector numbers are 16 bits wide here, so first can name 0xFFFF at most; ReadSectors takes 32
// bits.
int JoinedServices::AbsoluteDiskRead(uint8_t drive, uint16_t first, uint16_t count, uint8_t* buffer,
                                     size_t bufferSize) {
  return drives_->AbsoluteDiskRead(drive, first, count, buffer, bufferSize);
}
SectorsRead JoinedServices::ReadSectors(uint8_t drive, uint32_t first, uint32_t count,
                                        uint8_t* buffer, size_t bufferSize) {
  return drives_->ReadSectors(drive, first, count, buffer, bufferSize);
}
DriveSpace JoinedServices::QueryDriveSpace(uint8_t driveNumber) {
  return drives_->QueryDriveSpace(driveNumber);
}
void JoinedServices::WaitKey() { console_->WaitKey(); }
TextStream& JoinedServices::Console() { return console_->Console(); }
TextStream* JoinedServices::OpenOutputFile(const char* name) {
  return console_->OpenOutputFile(name);
}
// Goes to the console that OpenOutputFile asked, so the half that opened a stream closes it.
bool JoinedServices::CloseOutputFile(TextStream* stream) {
  return console_->CloseOutputFile(stream);
}
std::unique_ptr<WholeFile> JoinedServices::CreateWholeFile(const char* name) {
  return console_->CreateWholeFile(name);
}
void JoinedServices::ExplainRefusal(uint8_t drive, Refusal why, uint16_t bytesPerSector) {
  drives_->ExplainRefusal(drive, why, bytesPerSector);
}
void JoinedServices::ExplainEndOfDump(uint8_t drive, uint16_t sector) {
  drives_->ExplainEndOfDump(drive, sector);
}
void JoinedServices::ExplainZeroedSectors(uint8_t drive, uint32_t sector, uint32_t count,
                                          uint32_t reason) {
  drives_->ExplainZeroedSectors(drive, sector, count, reason);
}
bool JoinedServices::DescribeDrive(uint8_t drive, DriveReport& report) {
  return drives_->DescribeDrive(drive, report);
}
OwnStream JoinedServices::OwnOutput() { return console_->OwnOutput(); }
OwnStream JoinedServices::OwnErrors() { return console_->OwnErrors(); }
int JoinedServices::TerminalColumns() { return console_->TerminalColumns(); }
ByteSink* JoinedServices::OutputBytes() { return console_->OutputBytes(); }
bool JoinedServices::ErrorsAtTerminal() { return console_->ErrorsAtTerminal(); }
int JoinedServices::ErrorColumns() { return console_->ErrorColumns(); }
Terminal* JoinedServices::ScreenTerminal() { return console_->ScreenTerminal(); }
bool JoinedServices::NamesFile(const char* word) { return drives_->NamesFile(word); }
bool JoinedServices::NamesDirectory(const char* word) { return drives_->NamesDirectory(word); }
// Only --copy asks it, for each file and folder it is about to write.
std::string JoinedServices::WriteRefusal(const char* path) {
  // The writer is fixed as Copy here, while the constructor's callback passes on the one it is
  // given.
  return drives_->PathRefusal(path, FileWriter::Copy);
}
// Not part of DosServices: main calls it after ZonpelMain, and false turns the exit status into 1.
bool JoinedServices::Finish() { return console_->Finish(); }

}  // namespace zonpel
