// Standard output, output files, the keyboard and the interrupt on Linux.
#pragma once

#include <memory>

#include "disk/text_stream.h"

namespace zonpel {

class HostConsole {
 public:
  virtual ~HostConsole() = default;
  virtual TextStream& Console() = 0;
  virtual TextStream* OpenOutputFile(const char* name) = 0;
  virtual void CloseOutputFile(TextStream* stream) = 0;
  virtual void WaitKey() = 0;
  virtual void Finish() = 0;
};

// Standard output as the environment and the terminal choose; installs the SIGINT handler.
std::unique_ptr<HostConsole> MakeHostConsole();

}  // namespace zonpel
