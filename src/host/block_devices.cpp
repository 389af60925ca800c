// Walks /sys/dev/block from a device to the backing files of the loop devices under it.
#include "host/block_devices.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

namespace zonpel {

namespace {

// Device-mapper stacks are shallow; the bound keeps a strange tree from looping.
constexpr int kDeepest = 8;

// The first line of a small sysfs file, "" when there is none.
std::string FirstLine(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  char text[4096];
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return "";
  std::string line(text, static_cast<size_t>(n));
  size_t end = line.find('\n');
  return end == std::string::npos ? line : line.substr(0, end);
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// dir: the sysfs directory of one block device.
bool Behind(const std::string& dir, const struct stat& file, int depth) {
  if (depth > kDeepest) return false;
  // A partition's directory lies inside its disk's.
  std::string disk = Exists(dir + "/partition") ? dir + "/.." : dir;
  std::string backing = FirstLine(disk + "/loop/backing_file");
  struct stat st;
  if (!backing.empty() && stat(backing.c_str(), &st) == 0 && st.st_dev == file.st_dev &&
      st.st_ino == file.st_ino) {
    return true;
  }
  DIR* slaves = opendir((disk + "/slaves").c_str());
  if (slaves == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(slaves)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (Behind(disk + "/slaves/" + name, file, depth + 1)) {
      found = true;
      break;
    }
  }
  closedir(slaves);
  return found;
}

}  // namespace

bool IsBehindBlockDevice(const char* sysRoot, dev_t device, const struct stat& file) {
  std::string dir = std::string(sysRoot) + "/dev/block/" + std::to_string(major(device)) + ":" +
                    std::to_string(minor(device));
  return Behind(dir, file, 0);
}

}  // namespace zonpel
