// Which -F names are devices on Windows, by the name alone: such a name is refused before it
// is opened, since opening a device for writing may act on it.
#include <gtest/gtest.h>

#include <string>

#include "host_windows/drives.h"

namespace {

TEST(WindowsDevicePaths, DevicesByTheirNamesAndFilesByTheirLongNames) {
  const struct {
    const char* path;
    bool device;
  } cases[] = {
      {"\\\\.\\A:", true},
      {"\\\\.\\a:", true},
      {"//./A:", true},
      {"\\/.\\A:", true},
      {"\\\\.\\PhysicalDrive0", true},
      {"\\\\.\\COM1", true},
      {"\\\\?\\A:", true},  // a drive letter's volume, not a file on it
      {"\\\\?\\Volume{0b1a2c3d-0000-0000-0000-100000000000}", true},
      {"\\\\?\\GLOBALROOT\\Device\\Harddisk0\\Partition1", true},
      {"\\??\\C:", true},
      {"\\??\\PhysicalDrive0", true},
      {"\\\\?\\C:\\dumps\\a.dmp", false},
      {"\\\\?\\c:\\dumps\\a.dmp", false},
      {"//?/C:/dumps/a.dmp", false},
      {"\\\\?\\UNC\\server\\share\\a.dmp", false},
      {"\\\\?\\unc\\server\\share\\a.dmp", false},
      {"\\\\server\\share\\a.dmp", false},
      {"C:\\dumps\\a.dmp", false},
      {"A:", false},
      {"a.dmp", false},
      {"NUL", false},  // a character device: allowed, as /dev/null is on Linux
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zonpel::IsDevicePath(c.path), c.device) << c.path;
  }
}

TEST(WindowsDevicePaths, TheRealDriveOfALetter) {
  EXPECT_EQ(zonpel::RealDrivePath('A'), L"\\\\.\\A:");
  EXPECT_TRUE(zonpel::IsDevicePath("\\\\.\\Q:"));
}

}  // namespace
