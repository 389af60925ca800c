// The Linux implementation of the DOS services: the drive table over the Linux host
// (drives.h), and standard output, output files, keyboard and interrupt (console.h).
#pragma once

#include "drives/joined_services.h"

namespace zonpel {

class HostServices : public JoinedServices {
 public:
  HostServices();  // reads the ZONPEL_* environment, installs the interrupt handler

  bool NamesFile(const char* word) override;
};

}  // namespace zonpel
