// zonpel: a disk sector dump tool for MS-DOS and PC-98 disks, over images and drives.
#include "host/host_services.h"
#include "main/command_line.h"

int main(int argc, char** argv) {
  zonpel::HostServices host;
  zonpel::RunState run(host);
  int status = zonpel::ZonpelMain(run, argc, argv);
  // Output that did not all go out makes a run that failed, whatever it showed.
  if (!host.Finish()) status = 1;
  return status;
}
