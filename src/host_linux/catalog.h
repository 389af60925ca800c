// The catalog of zonpel's own sentences in Japanese on Linux: the ja catalog of gettext,
// looked up through glibc.
#pragma once

#include <memory>
#include <string>

#include "text/translate.h"

namespace zonpel {

// The folder of catalogs that zonpel reads, the first that holds ja/LC_MESSAGES/zonpel.mo:
// "locale" beside the program (a build folder, where the build puts the catalogs), then
// "../share/locale" from it (an installation, wherever its prefix now is); else installedDir
// (the share/locale of the prefix that the build was made for). programPath: the program's
// own file.
std::string CatalogDirectory(const std::string& programPath, const char* installedDir);

// The Japanese catalog of zonpel in the folder that CatalogDirectory names for this
// program. Its sentences are UTF-8 whatever the locale, and found without the ja_JP locale
// being installed: in C.UTF-8 (which every glibc system has) with LANGUAGE=ja, for the
// lookup only, so that everything else zonpel does, the C library's own texts (strerror)
// included, stays in the C locale. Sets LANGUAGE; nullptr when C.UTF-8 is missing.
std::unique_ptr<Catalog> OpenJapaneseCatalog();

}  // namespace zonpel
