// zonpel: a disk sector dump tool for MS-DOS and PC-98 disks, over images and drives.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "main/joined_services.h"
#ifdef _WIN32
#include <windows.h>

#include "host_windows/catalog.h"
#include "host_windows/console.h"
#include "host_windows/copy_files.h"
#include "host_windows/drives.h"
#include "host_windows/wide_text.h"
#else
#include <cstdlib>

#include "host_linux/catalog.h"
#include "host_linux/console.h"
#include "host_linux/copy_files.h"
#include "host_linux/drives.h"
#endif
#include "main/command_line.h"
#include "text/own_text.h"
#include "text/translate.h"

// The most that zonpel copies of a compressed, archived or piped image. Only a build for the
// tests (zonpel_limited) lowers it, so that the refusal of a larger copy can be seen on small
// fixtures; the program reads no setting of it.
#ifndef ZONPEL_PROGRAM_COPY_LIMIT
#define ZONPEL_PROGRAM_COPY_LIMIT zonpel::kCopyLimit
#endif

namespace {

// The catalog of zonpel's own text in the language that the settings ask for, where both
// streams can show it; nullptr for English.
std::unique_ptr<zonpel::Catalog> OpenCatalog(const zonpel::Settings& settings,
                                             zonpel::JoinedServices& host) {
  zonpel::LanguageNames names;
  names.LcAll = settings.LcAll;
  names.LcMessages = settings.LcMessages;
  names.Lang = settings.Lang;
  names.Language = settings.Language;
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

#ifdef _WIN32
// The environment variable name as UTF-8; nothing when it is unset.
std::optional<std::string> EnvironmentUtf8(const char* name) {
  std::wstring wideName = zonpel::WideFromUtf8(name);
  SetLastError(ERROR_SUCCESS);
  DWORD n = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (n == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(n, L'\0');
  DWORD got = GetEnvironmentVariableW(wideName.c_str(), value.data(), n);
  if (got == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  value.resize(got < n ? got : n - 1);
  return zonpel::Utf8FromWide(value);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // The environment is read here and nowhere else: each variable once, into the settings.
#ifdef _WIN32
  std::map<std::string, std::optional<std::string>> values;  // lives as long as the run
  const zonpel::Settings settings = zonpel::ReadSettings([&values](const char* name) {
    auto it = values.find(name);
    if (it == values.end()) it = values.emplace(name, EnvironmentUtf8(name)).first;
    return it->second ? it->second->c_str() : nullptr;
  });
#else
  const zonpel::Settings settings =
      zonpel::ReadSettings([](const char* name) -> const char* { return std::getenv(name); });
#endif
  // The console installs the interrupt handler. The catalog outlives the host, which may
  // still word a failure as it ends.
  std::unique_ptr<zonpel::Catalog> catalog;
  zonpel::JoinedServices host(zonpel::MakeHostDrives(settings, ZONPEL_PROGRAM_COPY_LIMIT),
                              zonpel::MakeHostConsole(settings));
  catalog = OpenCatalog(settings, host);
  zonpel::UseCatalog(catalog.get());
  zonpel::RunState run(host);
  run.Environment = &settings;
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
