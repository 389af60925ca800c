// The Windows implementation of the DOS services: the drive table over the Windows host
// and its real drives (drives.h), and standard output, output files, keyboard and
// interrupt (console.h).
#pragma once

#include <string>
#include <vector>

#include "drives/joined_services.h"

namespace zonpel {

class HostServices : public JoinedServices {
 public:
  HostServices();  // reads the ZONPEL_* environment, installs the interrupt handler

  bool NamesFile(const char* word) override;

  // The command line as UTF-8 words (Windows hands it over as UTF-16), as argc and an
  // argument vector that lives as long as this object.
  char** Arguments(int& argc);

 private:
  std::vector<std::string> words_;
  std::vector<char*> argv_;
};

}  // namespace zonpel
