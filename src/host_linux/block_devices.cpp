// Follows a drive down to the files it reads: each loop device asked by its node in /dev,
// each device built on others through /sys/dev/block where sysfs is mounted.
#include "host_linux/block_devices.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/loop.h>
#include <linux/major.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host_linux/drives.h"

namespace zonpel {

namespace {

// Stacks are shallow; the bound keeps a strange tree or a loop of devices from looping.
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

// The first entry of /dev that match accepts (its lstat), as a path; "" when none does.
template <typename Match>
std::string FindInDev(Match match) {
  DIR* dev = opendir("/dev");
  if (dev == nullptr) return "";
  std::string found;
  while (dirent* entry = readdir(dev)) {
    if (entry->d_type != DT_BLK && entry->d_type != DT_UNKNOWN) continue;
    struct stat st;
    if (fstatat(dirfd(dev), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (match(st)) {
      found = std::string("/dev/") + entry->d_name;
      break;
    }
  }
  closedir(dev);
  return found;
}

// A descriptor of the block device numbered number, opened from one of its nodes; -1 when
// none can be opened.
int OpenDevice(dev_t number) {
  const std::string byNumber =
      "/dev/block/" + std::to_string(major(number)) + ":" + std::to_string(minor(number));
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string node = attempt == 0 ? byNumber : FindInDev([number](const struct stat& st) {
      return S_ISBLK(st.st_mode) && st.st_rdev == number;
    });
    if (node.empty()) continue;
    int fd = open(node.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    // Taken only when it is that very device: a node's name proves nothing.
    if (fstat(fd, &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == number) return fd;
    close(fd);
  }
  return -1;
}

// The path that sysfs keeps of the file a loop device reads ("" when it has none): a
// candidate name only, to be checked by identity.
std::string SysfsBackingName(const std::string& sysRoot, dev_t device) {
  const std::string dir =
      sysRoot + "/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
  for (const char* record : {"/loop/backing_file", "/../loop/backing_file"}) {
    int fd = open((dir + record).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char text[4097];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) continue;
    if (text[n - 1] == '\n') --n;
    return std::string(text, static_cast<size_t>(n));
  }
  return "";
}

// The facts of the file of device and inode, found by one of names or among /dev's nodes
// (a loop device over a device); only the identity when none is it.
FileFacts FileOf(uint64_t device, uint64_t inode, const std::string (&names)[2]) {
  auto same = [device, inode](const struct stat& st) {
    return static_cast<uint64_t>(st.st_dev) == device && static_cast<uint64_t>(st.st_ino) == inode;
  };
  struct stat st;
  for (const std::string& name : names) {
    if (!name.empty() && stat(name.c_str(), &st) == 0 && same(st)) return FactsOf(st);
  }
  std::string node = FindInDev(same);
  if (!node.empty() && stat(node.c_str(), &st) == 0 && same(st)) return FactsOf(st);
  FileFacts facts;
  facts.Identity = {true, device, inode};
  return facts;
}

Behind Either(Behind a, Behind b) {
  if (a == Behind::Yes || b == Behind::Yes) return Behind::Yes;
  if (a == Behind::Unknown || b == Behind::Unknown) return Behind::Unknown;
  return Behind::No;
}

Behind Device(DeviceProbe& probe, dev_t device, const FileFacts& file, int depth);

// reached: a file that the drive reads (its image, or the file of a loop device on the way).
Behind Reached(DeviceProbe& probe, const FileFacts& reached, const FileFacts& file, int depth) {
  if (reached.SameFile(file)) return Behind::Yes;
  Behind behind = Behind::No;
  // A file known by its identity alone (none of its names found) that shares file's inode
  // number on another device may be file seen through an overlay: its size and time,
  // which would tell, cannot be had.
  if (reached.Kind == FileKind::Missing && file.Identity.Known &&
      reached.Identity.Index == file.Identity.Index) {
    behind = Behind::Unknown;
  }
  if (reached.Kind == FileKind::BlockDevice) {
    behind = Device(probe, static_cast<dev_t>(reached.DeviceNumber), file, depth + 1);
  }
  // The image of the file system that holds it is read too. Not knowing what lies under
  // that file system is no reason to refuse: the drive itself is known.
  if (behind != Behind::Yes && reached.Identity.Known && reached.Kind != FileKind::BlockDevice &&
      Device(probe, static_cast<dev_t>(reached.Identity.Volume), file, depth + 1) == Behind::Yes) {
    behind = Behind::Yes;
  }
  return behind;
}

// What sysfs shows of device: the disk of a partition, the devices it is built on.
Behind FromSysfs(DeviceProbe& probe, dev_t device, const FileFacts& file, int depth) {
  const std::string dir = probe.SysRoot() + "/dev/block/" + std::to_string(major(device)) + ":" +
                          std::to_string(minor(device));
  if (!Exists(dir + "/dev")) return Behind::Unknown;
  dev_t disk = 0;
  if (Exists(dir + "/partition")) {
    // A partition's directory lies inside its disk's.
    if (!DeviceNumberOf(dir + "/..", disk) || disk == device) return Behind::Unknown;
    return Device(probe, disk, file, depth + 1);
  }
  Behind behind = Behind::No;
  if (Exists(dir + "/loop")) {
    // A loop device whose node cannot be asked (no rights to it): the path that sysfs
    // keeps of its file, taken for what stat finds there now.
    const std::string name = SysfsBackingName(probe.SysRoot(), device);
    struct stat st;
    behind = !name.empty() && stat(name.c_str(), &st) == 0
                 ? Reached(probe, FactsOf(st), file, depth + 1)
                 : Behind::Unknown;
    if (behind == Behind::Yes) return behind;
  }
  DIR* slaves = opendir((dir + "/slaves").c_str());
  if (slaves == nullptr) return behind;
  while (dirent* entry = readdir(slaves)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    dev_t slave = 0;
    Behind under = DeviceNumberOf(dir + "/slaves/" + name, slave)
                       ? Device(probe, slave, file, depth + 1)
                       : Behind::Unknown;
    behind = Either(behind, under);
    if (behind == Behind::Yes) break;
  }
  closedir(slaves);
  return behind;
}

Behind Device(DeviceProbe& probe, dev_t device, const FileFacts& file, int depth) {
  if (depth > kDeepest) return Behind::Unknown;
  // Device number 0:N is no block device (tmpfs, an overlay, /dev itself): nothing lies
  // behind it.
  if (major(device) == 0) return Behind::No;
  FileFacts backing;
  switch (probe.AskLoop(device, backing)) {
    case DeviceProbe::Loop::Unbound:
      return Behind::No;
    case DeviceProbe::Loop::Bound:
      return Reached(probe, backing, file, depth);
    case DeviceProbe::Loop::NoNode:
    case DeviceProbe::Loop::NotLoop:
      break;
  }
  return FromSysfs(probe, device, file, depth);
}

}  // namespace

DeviceProbe::Loop KernelProbe::AskLoop(dev_t device, FileFacts& backing) {
  int fd = OpenDevice(device);
  if (fd < 0) return Loop::NoNode;
  loop_info64 info = {};
  int answer = ioctl(fd, LOOP_GET_STATUS64, &info);
  int error = errno;
  close(fd);
  // Only a loop device's own number says that ENXIO means "reads nothing".
  if (answer != 0) {
    return error == ENXIO && major(device) == LOOP_MAJOR ? Loop::Unbound : Loop::NotLoop;
  }
  info.lo_file_name[LO_NAME_SIZE - 1] = '\0';
  // The device's record may be cut or empty (a device set up by descriptor); sysfs keeps
  // the whole path where it is mounted.
  const std::string names[2] = {reinterpret_cast<const char*>(info.lo_file_name),
                                SysfsBackingName(sysRoot_, device)};
  backing = FileOf(info.lo_device, info.lo_inode, names);
  return Loop::Bound;
}

Behind WhatLiesBehind(DeviceProbe& probe, const FileFacts& image, const FileFacts& file) {
  return Reached(probe, image, file, 0);
}

}  // namespace zonpel
