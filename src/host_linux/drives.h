// The Linux host under the drive table: image files and block devices opened with open(2),
// their identity by device and inode, pipes copied and packed files unpacked into nameless
// files in TMPDIR (else /tmp).
#pragma once

#include <sys/stat.h>

#include <memory>

#include "core/settings.h"
#include "drives/drive_host.h"
#include "drives/drive_table.h"
#include "host_posix/file_facts.h"

namespace zonpel {

// The name that the tests shared with the Windows host know the drives by.
using HostDrives = DriveTable;

// The drives as settings name them (copies in its TempFolder), over the Linux host; no copy
// larger than copyLimit.
std::unique_ptr<DriveTable> MakeHostDrives(const Settings& settings,
                                           uint64_t copyLimit = kCopyLimit);

// How the drive table classes the error number of a failed open(2).
OpenFailure FailureOf(int error);

}  // namespace zonpel
