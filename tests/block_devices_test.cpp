// The files behind a block device, found through a tree laid out like sysfs: a loop device,
// a partition of one, a device-mapper device built on one; each loop device asked which
// file it reads.
#include "host/block_devices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace zonpel {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;
using testing::WriteFileText;

TEST(BlockDevices, TheFileBehindALoopDeviceItsPartitionsAndWhatIsBuiltOnIt) {
  ScratchDirectory dir;
  const std::string sys = dir.File("sys"), devices = sys + "/devices/virtual/block";
  WriteFileText(dir.File("disk.img"), "sectors");
  WriteFileText(dir.File("other.img"), "sectors");
  // loop7 reads disk.img; loop7p1 is its partition; dm-0 is built on loop7p1; loop6 reads
  // nothing; dm-1 on loop6.
  fs::create_directories(devices + "/loop7/loop/");
  fs::create_directories(devices + "/loop7/loop7p1");
  fs::create_directories(devices + "/loop6");
  fs::create_directories(devices + "/dm-0/slaves");
  fs::create_directories(devices + "/dm-1/slaves");
  fs::create_directories(sys + "/dev/block");
  // The record keeps a path that is no file at all: only the device's own answer counts.
  WriteFileText(devices + "/loop7/loop/backing_file", dir.File("nothing") + "\n");
  fs::create_directories(devices + "/loop6/loop/");
  WriteFileText(devices + "/loop7/loop7p1/partition", "1\n");
  fs::create_directory_symlink(devices + "/loop7/loop7p1", devices + "/dm-0/slaves/loop7p1");
  fs::create_directory_symlink(devices + "/loop6", devices + "/dm-1/slaves/loop6");
  fs::create_directory_symlink(devices + "/loop7", sys + "/dev/block/7:7");
  fs::create_directory_symlink(devices + "/loop7/loop7p1", sys + "/dev/block/259:1");
  fs::create_directory_symlink(devices + "/loop6", sys + "/dev/block/7:6");
  fs::create_directory_symlink(devices + "/dm-0", sys + "/dev/block/253:0");
  fs::create_directory_symlink(devices + "/dm-1", sys + "/dev/block/253:1");

  struct stat disk, other;
  ASSERT_EQ(stat(dir.File("disk.img").c_str(), &disk), 0);
  ASSERT_EQ(stat(dir.File("other.img").c_str(), &other), 0);
  struct Case {
    const char* name;
    dev_t device;
    bool behind;
  };
  const Case cases[] = {
      {"the loop device", makedev(7, 7), true},
      {"its partition", makedev(259, 1), true},
      {"a mapped device on the partition", makedev(253, 0), true},
      {"another loop device", makedev(7, 6), false},
      {"a mapped device on that", makedev(253, 1), false},
      {"a device sysfs does not know", makedev(8, 0), false},
  };
  // loop7 reads disk.img, loop6 cannot be asked (no such device here).
  const LoopBacking backing = [&](const std::string&, const std::string& name, uint64_t& device,
                                  uint64_t& inode) {
    if (name != "loop7") return false;
    device = disk.st_dev;
    inode = disk.st_ino;
    return true;
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsBehindBlockDevice(sys.c_str(), c.device, disk.st_dev, disk.st_ino, backing),
              c.behind)
        << c.name;
    EXPECT_FALSE(IsBehindBlockDevice(sys.c_str(), c.device, other.st_dev, other.st_ino, backing))
        << c.name;
  }
}

}  // namespace
}  // namespace zonpel
