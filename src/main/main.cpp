// zonpel: a disk sector dump tool for MS-DOS and PC-98 disks, over images and drives.
#ifdef _WIN32
#include "host_windows/host_services.h"
#else
#include "host/host_services.h"
#endif
#include "main/command_line.h"

int main(int argc, char** argv) {
  zonpel::HostServices host;
  zonpel::RunState run(host);
#ifdef _WIN32
  argv = host.Arguments(argc);  // Windows hands the command line over as UTF-16
#endif
  int status = zonpel::ZonpelMain(run, argc, argv);
  // Output that did not all go out makes a run that failed, whatever it showed.
  if (!host.Finish()) status = 1;
  return status;
}
