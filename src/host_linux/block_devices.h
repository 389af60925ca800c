// What lies behind a drive: the files that a loop device reads, also through a partition
// of it, a device-mapper device built on it or another loop device over it, and the image
// of the file system that holds a file on the way. Loop devices are asked themselves, so
// the walk needs no /sys; sysfs, where it is mounted, adds the devices built on others.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>

#include "drives/drive_host.h"

namespace zonpel {

// How the walk learns about devices: the kernel in zonpel, a made-up tree in tests.
class DeviceProbe {
 public:
  enum class Loop : uint8_t {
    NoNode,   // no node of the device can be opened in /dev
    NotLoop,  // a device that is no loop device
    Unbound,  // a loop device that reads nothing
    Bound,    // a loop device; backing: the file it reads
  };
  virtual ~DeviceProbe() = default;
  // Asks the block device numbered device whether it is a loop device (a partition of one
  // stands for its disk) and which file it reads: backing gets that file's identity as
  // the device tells it, and the rest of its facts when one of its names is found.
  virtual Loop AskLoop(dev_t device, FileFacts& backing) = 0;
  // "/sys", or the root of a tree laid out like it.
  virtual const std::string& SysRoot() const = 0;
};

// The probe that asks the kernel: the node of a device is found by its number among /dev's
// nodes, a loop device's file by the device and inode that LOOP_GET_STATUS64 gives, never
// by the path its record keeps, which a newline or a long name cuts.
class KernelProbe : public DeviceProbe {
 public:
  explicit KernelProbe(std::string sysRoot = "/sys") : sysRoot_(std::move(sysRoot)) {}
  Loop AskLoop(dev_t device, FileFacts& backing) override;
  const std::string& SysRoot() const override { return sysRoot_; }

 private:
  std::string sysRoot_;
};

// Whether file is what the drive whose image is image reads in the end (see
// DriveHost::IsBehind). Unknown when image is a block device whose make-up cannot be
// worked out (neither a loop device nor one that sysfs describes).
Behind WhatLiesBehind(DeviceProbe& probe, const FileFacts& image, const FileFacts& file);

}  // namespace zonpel
