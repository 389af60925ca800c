// Walks /sys/dev/block from a device to the loop devices under it, and asks each which file
// it reads.
#include "host/block_devices.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/loop.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace zonpel {

namespace {

// Device-mapper stacks are shallow; the bound keeps a strange tree from looping.
constexpr int kDeepest = 8;

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The device number in the sysfs file "dev" of dir ("7:0"); false when there is none.
bool DeviceNumberOf(const std::string& dir, dev_t& number) {
  int fd = open((dir + "/dev").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[32];
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return false;
  text[n] = '\0';
  unsigned major = 0, minor = 0;
  if (std::sscanf(text, "%u:%u", &major, &minor) != 2) return false;
  number = makedev(major, minor);
  return true;
}

// The last part of the real path of dir: the kernel's name of the device.
std::string NameOf(const std::string& dir) {
  char* real = realpath(dir.c_str(), nullptr);
  if (real == nullptr) return "";
  std::string path = real;
  free(real);
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// dir: the sysfs directory of one block device.
bool Behind(const std::string& dir, uint64_t fileDevice, uint64_t fileInode,
            const LoopBacking& backing, int depth) {
  if (depth > kDeepest) return false;
  // A partition's directory lies inside its disk's.
  std::string disk = Exists(dir + "/partition") ? dir + "/.." : dir;
  uint64_t device = 0, inode = 0;
  if (Exists(disk + "/loop") && backing(disk, NameOf(disk), device, inode) &&
      device == fileDevice && inode == fileInode) {
    return true;
  }
  DIR* slaves = opendir((disk + "/slaves").c_str());
  if (slaves == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(slaves)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (Behind(disk + "/slaves/" + name, fileDevice, fileInode, backing, depth + 1)) {
      found = true;
      break;
    }
  }
  closedir(slaves);
  return found;
}

}  // namespace

bool AskLoopDevice(const std::string& dir, const std::string& name, uint64_t& device,
                   uint64_t& inode) {
  dev_t number = 0;
  if (!DeviceNumberOf(dir, number) || name.empty()) return false;
  // The node is found by the device's name, and taken only when it is that very device.
  const std::string nodes[] = {
      "/dev/block/" + std::to_string(major(number)) + ":" + std::to_string(minor(number)),
      "/dev/" + name};
  for (const std::string& node : nodes) {
    int fd = open(node.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    loop_info64 info = {};
    bool known = fstat(fd, &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == number &&
                 ioctl(fd, LOOP_GET_STATUS64, &info) == 0;
    close(fd);
    if (!known) continue;
    device = info.lo_device;
    inode = info.lo_inode;
    return true;
  }
  return false;
}

bool IsBehindBlockDevice(const char* sysRoot, dev_t device, uint64_t fileDevice, uint64_t fileInode,
                         const LoopBacking& backing) {
  std::string dir = std::string(sysRoot) + "/dev/block/" + std::to_string(major(device)) + ":" +
                    std::to_string(minor(device));
  return Behind(dir, fileDevice, fileInode, backing, 0);
}

}  // namespace zonpel
