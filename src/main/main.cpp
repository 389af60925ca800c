// zonpel: a disk sector dump tool for MS-DOS and PC-98 disks, over images and drives.
#include <string>
#include <vector>

#include "drives/joined_services.h"
#ifdef _WIN32
#include "host_windows/console.h"
#include "host_windows/copy_files.h"
#include "host_windows/drives.h"
#include "host_windows/wide_text.h"
#else
#include "host/console.h"
#include "host/copy_files.h"
#include "host/drives.h"
#endif
#include "main/command_line.h"

int main(int argc, char** argv) {
  // The drives read the ZONPEL_* environment; the console installs the interrupt handler.
  zonpel::JoinedServices host(zonpel::MakeHostDrives(), zonpel::MakeHostConsole());
  zonpel::RunState run(host);
  // --copy writes its files under the dump's -F rule, which the drives know.
  std::unique_ptr<zonpel::HostFiles> files = zonpel::MakeHostFiles(
      [&host](const std::string& path) { return host.WriteRefusal(path.c_str()); });
  run.Files = files.get();
#ifdef _WIN32
  // Windows hands the command line over as UTF-16: the words as UTF-8.
  std::vector<std::string> words = zonpel::CommandLineUtf8();
  std::vector<char*> args;
  for (std::string& word : words) args.push_back(word.data());
  args.push_back(nullptr);
  argc = static_cast<int>(words.size());
  argv = args.data();
#endif
  int status = zonpel::ZonpelMain(run, argc, argv);
  // Output that did not all go out makes a run that failed, whatever it showed.
  if (!host.Finish()) status = 1;
  return status;
}
