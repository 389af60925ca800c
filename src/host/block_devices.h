// What lies behind a block device: the files that a loop device reads, also through a
// partition of it or a device-mapper device built on it, as sysfs shows them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

namespace zonpel {

// The device and inode of the file that the loop device of the sysfs directory dir (named
// name, such as "loop7") reads; false when it cannot be asked.
using LoopBacking = std::function<bool(const std::string& dir, const std::string& name,
                                       uint64_t& device, uint64_t& inode)>;

// Asks the loop device itself (LOOP_GET_STATUS64 on its node in /dev, checked to be the
// device that dir describes), never the path that its record keeps, which a newline or a
// long name cuts.
bool AskLoopDevice(const std::string& dir, const std::string& name, uint64_t& device,
                   uint64_t& inode);

// Whether the file of fileDevice and fileInode is what the block device numbered device
// reads in the end: the backing file of the loop device that it is, that it is a partition
// of, or that it is built on (through the devices that sysfs lists as its slaves). sysRoot
// is "/sys", or a tree laid out like it.
bool IsBehindBlockDevice(const char* sysRoot, dev_t device, uint64_t fileDevice, uint64_t fileInode,
                         const LoopBacking& backing = AskLoopDevice);

}  // namespace zonpel
