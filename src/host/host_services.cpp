// The Linux host's drives and console, joined.
#include "host/host_services.h"

#include <sys/stat.h>

#include "host/console.h"
#include "host/drives.h"

namespace zonpel {

HostServices::HostServices() : JoinedServices(MakeHostDrives(), MakeHostConsole()) {}

bool HostServices::NamesFile(const char* word) {
  struct stat st;
  return stat(word, &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace zonpel
