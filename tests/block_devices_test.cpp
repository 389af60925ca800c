// The files behind a block device, found through a tree laid out like sysfs: a loop device,
// a partition of one, a device-mapper device built on one; each loop device asked which
// file it reads.
#include "host_linux/block_devices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "host_linux/drives.h"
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
  // loop5 and loop4 cannot be asked (no rights to their nodes): sysfs's path of loop5's
  // file is disk.img, loop4's names nothing.
  fs::create_directories(devices + "/loop5/loop/");
  fs::create_directories(devices + "/loop4/loop/");
  WriteFileText(devices + "/loop5/loop/backing_file", dir.File("disk.img") + "\n");
  WriteFileText(devices + "/loop4/loop/backing_file", dir.File("nothing") + "\n");
  fs::create_directory_symlink(devices + "/loop5", sys + "/dev/block/7:5");
  fs::create_directory_symlink(devices + "/loop4", sys + "/dev/block/7:4");
  // dm-2 is built on a device whose number sysfs gives garbled: what lies behind is not known.
  fs::create_directories(devices + "/dm-2/slaves/odd");
  WriteFileText(devices + "/dm-2/slaves/odd/dev", "odd\n");
  WriteFileText(devices + "/dm-2/dev", "253:2\n");
  fs::create_directory_symlink(devices + "/dm-2", sys + "/dev/block/253:2");
  // Each device's number, as sysfs keeps it in "dev".
  for (const char* device : {"loop7:7:7", "loop7/loop7p1:259:1", "loop6:7:6", "dm-0:253:0",
                             "dm-1:253:1", "loop5:7:5", "loop4:7:4"}) {
    std::string entry = device;
    size_t colon = entry.find(':');
    WriteFileText(devices + "/" + entry.substr(0, colon) + "/dev", entry.substr(colon + 1) + "\n");
  }
  fs::create_directory_symlink(devices + "/loop7", sys + "/dev/block/7:7");
  fs::create_directory_symlink(devices + "/loop7/loop7p1", sys + "/dev/block/259:1");
  fs::create_directory_symlink(devices + "/loop6", sys + "/dev/block/7:6");
  fs::create_directory_symlink(devices + "/dm-0", sys + "/dev/block/253:0");
  fs::create_directory_symlink(devices + "/dm-1", sys + "/dev/block/253:1");

  struct stat disk, other;
  ASSERT_EQ(stat(dir.File("disk.img").c_str(), &disk), 0);
  ASSERT_EQ(stat(dir.File("other.img").c_str(), &other), 0);
  // loop7 reads disk.img, loop6 reads nothing; no other device has a node to ask.
  class Probe : public DeviceProbe {
   public:
    Probe(std::string sys, const struct stat& disk) : sys_(std::move(sys)), disk_(disk) {}
    Loop AskLoop(dev_t device, FileFacts& backing) override {
      if (device == makedev(7, 6)) return Loop::Unbound;
      if (device != makedev(7, 7)) return Loop::NoNode;
      backing = FactsOf(disk_);
      return Loop::Bound;
    }
    const std::string& SysRoot() const override { return sys_; }

   private:
    std::string sys_;
    struct stat disk_;
  } probe(sys, disk);
  struct Case {
    const char* name;
    dev_t device;
    Behind disk;   // for disk.img
    Behind other;  // for other.img
  };
  const Case cases[] = {
      {"the loop device", makedev(7, 7), Behind::Yes, Behind::No},
      {"its partition", makedev(259, 1), Behind::Yes, Behind::No},
      {"a mapped device on the partition", makedev(253, 0), Behind::Yes, Behind::No},
      {"another loop device", makedev(7, 6), Behind::No, Behind::No},
      {"a mapped device on that", makedev(253, 1), Behind::No, Behind::No},
      {"a device sysfs does not know", makedev(8, 0), Behind::Unknown, Behind::Unknown},
      {"a loop device by sysfs's path of its file", makedev(7, 5), Behind::Yes, Behind::No},
      {"a loop device whose file is not found", makedev(7, 4), Behind::Unknown, Behind::Unknown},
      {"a mapped device on a garbled number", makedev(253, 2), Behind::Unknown, Behind::Unknown},
  };
  for (const Case& c : cases) {
    FileFacts device;
    device.Kind = FileKind::BlockDevice;
    device.Identity = {true, 5, 1};
    device.DeviceNumber = c.device;
    EXPECT_EQ(WhatLiesBehind(probe, device, FactsOf(disk)), c.disk) << c.name;
    EXPECT_EQ(WhatLiesBehind(probe, device, FactsOf(other)), c.other) << c.name;
  }
}

}  // namespace
}  // namespace zonpel
