// zonpel's Japanese catalog through libintl on Windows.
#include "host_windows/catalog.h"

#include <libintl.h>
#include <stdlib.h>
#include <windows.h>

#include <string>

namespace zonpel {

namespace {

constexpr char kDomain[] = "zonpel";

class IntlCatalog : public Catalog {
 public:
  // Where the catalog has no entry, dgettext returns the pointer it was given, so a missing
  // zonpel.mo leaves the sentences in English.
  const char* Find(const char* english) const override { return dgettext(kDomain, english); }
};

// The folder that zonpel.exe is in, with its backslash.
std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A path that does not fit is cut and the returned size equals the buffer's, so only a smaller
    // size means the whole path; otherwise 260 characters become 520, and so on.
    DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (size == 0) return {};
    if (size < path.size()) {
      path.resize(size);
      break;
    }
    path.resize(path.size() * 2);
  }
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

}  // namespace

bool SystemIsJapanese() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE || GetConsoleOutputCP() == 932;
}

std::unique_ptr<Catalog> OpenJapaneseCatalog() {
  std::wstring folder = ProgramFolder();
  if (folder.empty()) return nullptr;
  wbindtextdomain(kDomain, (folder + L"locale").c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
  // libintl reads LANGUAGE when it looks a sentence up, so this must come before the first Find.
  _putenv_s("LANGUAGE", "ja");
  return std::make_unique<IntlCatalog>();
}

}  // namespace zonpel
