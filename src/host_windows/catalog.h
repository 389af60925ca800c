// The catalog of zonpel's own sentences in Japanese on Windows: the ja catalog of gettext in
// the locale folder beside zonpel.exe, looked up through the libintl linked into it.
#pragma once

#include <memory>

#include "text/translate.h"

namespace zonpel {

// Whether Windows speaks Japanese to this user: the user interface language is Japanese, or
// the console that zonpel runs in has code page 932.
bool SystemIsJapanese();

// The Japanese catalog in locale\ja\LC_MESSAGES\zonpel.mo beside zonpel.exe; its sentences
// are UTF-8. Sets LANGUAGE=ja in the process's environment, which libintl chooses by.
std::unique_ptr<Catalog> OpenJapaneseCatalog();

}  // namespace zonpel
