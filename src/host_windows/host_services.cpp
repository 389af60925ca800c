// Joins the Windows host's drives and console into the one services interface.
#include "host_windows/host_services.h"

#include <windows.h>

#include "host_windows/console.h"
#include "host_windows/drives.h"
#include "host_windows/wide_text.h"

namespace zonpel {

HostServices::HostServices() : drives_(MakeHostDrives()), console_(MakeHostConsole()) {
  drives_->ReasonsIn(console_->OwnErrors().Encoding);
  // Opening a device or a drive's image for writing would destroy it before a sector of it
  // is read: refused as a file that cannot be created.
  console_->ForbidOutputFiles(
      [this](const FileFacts& file) { return drives_->OutputFileRefusal(file); });
}
HostServices::~HostServices() = default;

int HostServices::AbsoluteDiskRead(uint8_t drive, uint16_t first, uint16_t count, uint8_t* buffer,
                                   size_t bufferSize) {
  return drives_->AbsoluteDiskRead(drive, first, count, buffer, bufferSize);
}
SectorsRead HostServices::ReadSectors(uint8_t drive, uint32_t first, uint32_t count,
                                      uint8_t* buffer, size_t bufferSize) {
  return drives_->ReadSectors(drive, first, count, buffer, bufferSize);
}
DriveSpace HostServices::QueryDriveSpace(uint8_t driveNumber) {
  return drives_->QueryDriveSpace(driveNumber);
}
void HostServices::WaitKey() { console_->WaitKey(); }
TextStream& HostServices::Console() { return console_->Console(); }
TextStream* HostServices::OpenOutputFile(const char* name) {
  return console_->OpenOutputFile(name);
}
bool HostServices::CloseOutputFile(TextStream* stream) { return console_->CloseOutputFile(stream); }
void HostServices::ExplainRefusal(uint8_t drive, Refusal why, uint16_t bytesPerSector) {
  drives_->ExplainRefusal(drive, why, bytesPerSector);
}
void HostServices::ExplainEndOfDump(uint8_t drive, uint16_t sector) {
  drives_->ExplainEndOfDump(drive, sector);
}
OwnStream HostServices::OwnOutput() { return console_->OwnOutput(); }
OwnStream HostServices::OwnErrors() { return console_->OwnErrors(); }
int HostServices::TerminalColumns() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  DWORD mode = 0;
  if (!GetConsoleScreenBufferInfo(out, &info) || !GetConsoleMode(out, &mode)) return 0;
  // A console draws colours once asked to (Windows 10 on); an older one would show the
  // escapes, so it gets none.
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 &&
      !SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    return 0;
  }
  int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : 80;
}
bool HostServices::NamesFile(const char* word) {
  DWORD attributes = GetFileAttributesW(WideFromUtf8(word).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
bool HostServices::Finish() { return console_->Finish(); }

char** HostServices::Arguments(int& argc) {
  words_ = CommandLineUtf8();
  argv_.clear();
  for (std::string& word : words_) argv_.push_back(word.data());
  argv_.push_back(nullptr);
  argc = static_cast<int>(words_.size());
  return argv_.data();
}

}  // namespace zonpel
