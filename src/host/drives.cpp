// STUB: to be written.
#include "host/drives.h"

namespace zonpel {

namespace {
class NoDrives : public HostDrives {
 public:
  int AbsoluteDiskRead(uint8_t, uint16_t, uint16_t, uint8_t*, size_t) override { return 1; }
  DriveSpace QueryDriveSpace(uint8_t) override { return {kNoSuchDrive, 0, 0, 0}; }
};
}  // namespace

std::unique_ptr<HostDrives> MakeHostDrives() { return std::make_unique<NoDrives>(); }

}  // namespace zonpel
