// What lies behind a block device: the files that a loop device reads, also through a
// partition of it or a device-mapper device built on it, as sysfs shows them.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace zonpel {

// Whether file is what the block device numbered device reads in the end: the backing file
// of the loop device that it is, that it is a partition of, or that it is built on (through
// the devices that sysfs lists as its slaves). sysRoot is "/sys", or a tree laid out like it.
bool IsBehindBlockDevice(const char* sysRoot, dev_t device, const struct stat& file);

}  // namespace zonpel
