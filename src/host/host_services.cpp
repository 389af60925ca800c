// Joins the host's drives and console into the one services interface.
#include "host/host_services.h"

#include <sys/stat.h>

#include <cstdlib>

#include "host/console.h"
#include "host/drives.h"

namespace zonpel {

namespace {

// Whether name is the image (or the device) of a drive. Opening it for writing would empty
// the disk image before a sector of it is read, and nothing here may ever write to a drive.
bool NamesDriveImage(const char* name) {
  struct stat target;
  if (stat(name, &target) != 0) return false;  // a file yet to be made
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    char variable[] = "ZONPEL_DRIVE_X";
    variable[sizeof variable - 2] = letter;
    const char* path = std::getenv(variable);
    struct stat image;
    if (path == nullptr || path[0] == '\0' || stat(path, &image) != 0) continue;
    if (image.st_dev == target.st_dev && image.st_ino == target.st_ino) return true;
    if (S_ISBLK(image.st_mode) && S_ISBLK(target.st_mode) && image.st_rdev == target.st_rdev)
      return true;
  }
  return false;
}

}  // namespace

HostServices::HostServices() : drives_(MakeHostDrives()), console_(MakeHostConsole()) {}
HostServices::~HostServices() = default;

int HostServices::AbsoluteDiskRead(uint8_t drive, uint16_t first, uint16_t count, uint8_t* buffer,
                                   size_t bufferSize) {
  return drives_->AbsoluteDiskRead(drive, first, count, buffer, bufferSize);
}
DriveSpace HostServices::QueryDriveSpace(uint8_t driveNumber) {
  return drives_->QueryDriveSpace(driveNumber);
}
void HostServices::WaitKey() { console_->WaitKey(); }
TextStream& HostServices::Console() { return console_->Console(); }
TextStream* HostServices::OpenOutputFile(const char* name) {
  if (NamesDriveImage(name)) return nullptr;  // reported as a file that cannot be created
  return console_->OpenOutputFile(name);
}
void HostServices::CloseOutputFile(TextStream* stream) { console_->CloseOutputFile(stream); }
void HostServices::Finish() { console_->Finish(); }

}  // namespace zonpel
