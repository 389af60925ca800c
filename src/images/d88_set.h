// A D88 file of several disks: D88 disks back to back, each with a header of its own whose
// disk-size field gives that disk's length, the last ending exactly at the end of the file.
// Emulator users keep a game's set of floppies so; each disk is read as a D88 file alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "images/image_kinds.h"

namespace zonpel {

inline constexpr size_t kD88NameSize = 17;

struct D88Disk {
  uint64_t Offset = 0;  // of its header in the file
  uint64_t Size = 0;    // its disk-size field: header and tracks
  std::string Name;     // the header's name, Shift_JIS bytes up to the first NUL
};

enum class D88SetKind : uint8_t {
  NotASet,  // no D88, or a D88 of one disk
  Set,
  Damaged,  // it starts as a set but is not one
};

enum class D88Damage : uint8_t {
  None,
  CutShort,     // the file ends inside the disk (or its header)
  LyingHeader,  // the disk's header is no valid D88 header for its own size
};

struct D88Set {
  D88SetKind What = D88SetKind::NotASet;
  std::vector<D88Disk> Disks;  // Set: each disk in file order; Damaged: those before it
  uint32_t BadDisk = 0;        // Damaged: the number (from 1) of the disk where it goes wrong
  D88Damage Damage = D88Damage::None;
};

// The disks of file when it is a D88 set: a first disk with a valid header shorter than the
// file, then disks that each start with a valid header and end within the file, the last
// at its end. A file that starts so but is cut short or holds a lying header is Damaged.
D88Set FindD88Set(const ImageFile& file);

// The drive over one disk of a set that FindD88Set found in file; nullptr when its header
// no longer reads.
std::unique_ptr<DiskImage> OpenD88SetDisk(const ImageFile& file, const D88Disk& disk);

}  // namespace zonpel
