// The language of zonpel's own text, and the catalog that its sentences are looked up in.
#include "text/translate.h"

#include <cstring>
#include <initializer_list>

namespace zonpel {

namespace {

// The one catalog of the run: chosen once by main before anything is worded.
const Catalog* gCatalog = nullptr;

// Whether a locale name ("ja", "ja_JP.UTF-8", "ja@x") is of the Japanese language; "jam" is
// not.
bool NamesJapanese(const char* name) {
  if (name[0] != 'j' || name[1] != 'a') return false;
  return name[2] == '\0' || name[2] == '_' || name[2] == '.' || name[2] == '@' || name[2] == ':';
}

bool IsSet(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

Language ChooseLanguage(const LanguageNames& names) {
  const char* locale = nullptr;
  for (const char* value : {names.LcAll, names.LcMessages, names.Lang}) {
    if (IsSet(value)) {
      locale = value;
      break;
    }
  }
  if (locale != nullptr && (std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0)) {
    return Language::English;
  }
  if (IsSet(names.Language)) {
    return NamesJapanese(names.Language) ? Language::Japanese : Language::English;
  }
  if (locale != nullptr) return NamesJapanese(locale) ? Language::Japanese : Language::English;
  return names.SystemJapanese ? Language::Japanese : Language::English;
}

void UseCatalog(const Catalog* catalog) { gCatalog = catalog; }

const char* Tr(const char* english) {
  // gettext's empty sentence is the catalog's header, never a translation.
  if (gCatalog == nullptr || english[0] == '\0') return english;
  return gCatalog->Find(english);
}

}  // namespace zonpel
