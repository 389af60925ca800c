// zonpel: a disk sector dump tool for MS-DOS and PC-98 disks, over images and drives.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "drives/joined_services.h"
#ifdef _WIN32
#include "host_windows/catalog.h"
#include "host_windows/console.h"
#include "host_windows/drives.h"
#include "host_windows/wide_text.h"
#else
#include "host/catalog.h"
#include "host/console.h"
#include "host/drives.h"
#endif
#include "main/command_line.h"
#include "text/translate.h"

namespace {

// The catalog of zonpel's own text in the language that the environment asks for, where
// both streams can show it; nullptr for English.
std::unique_ptr<zonpel::Catalog> OpenCatalog(zonpel::JoinedServices& host) {
  zonpel::LanguageNames names;
  names.LcAll = std::getenv("LC_ALL");
  names.LcMessages = std::getenv("LC_MESSAGES");
  names.Lang = std::getenv("LANG");
  names.Language = std::getenv("LANGUAGE");
#ifdef _WIN32
  names.SystemJapanese = zonpel::SystemIsJapanese();
#endif
  if (zonpel::ChooseLanguage(names) != zonpel::Language::Japanese) return nullptr;
  if (!zonpel::ShowsJapanese(host.OwnOutput().Encoding) ||
      !zonpel::ShowsJapanese(host.OwnErrors().Encoding)) {
    return nullptr;
  }
  return zonpel::OpenJapaneseCatalog();
}

}  // namespace

int main(int argc, char** argv) {
  // The drives read the ZONPEL_* environment; the console installs the interrupt handler.
  // The catalog outlives the host, which may still word a failure as it ends.
  std::unique_ptr<zonpel::Catalog> catalog;
  zonpel::JoinedServices host(zonpel::MakeHostDrives(), zonpel::MakeHostConsole());
  catalog = OpenCatalog(host);
  zonpel::UseCatalog(catalog.get());
  zonpel::RunState run(host);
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
