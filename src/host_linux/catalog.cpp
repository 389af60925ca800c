// zonpel's Japanese catalog through glibc's gettext.
#include "host_linux/catalog.h"

#include <libintl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

#ifndef ZONPEL_LOCALEDIR
#error "ZONPEL_LOCALEDIR is set by the build: the installation's share/locale"
#endif

namespace zonpel {

namespace {

// Sets up gettext once for the process, by choosing a catalog folder and binding the domain to it.
// Each later lookup then switches only the calling thread's locale and puts it back.
constexpr char kDomain[] = "zonpel";

class GlibcCatalog : public Catalog {
 public:
  explicit GlibcCatalog(locale_t messages) : messages_(messages) {}
  ~GlibcCatalog() override { freelocale(messages_); }

  const char* Find(const char* english) const override {
    // The locale of the thread, for this lookup alone: C.UTF-8's messages, so that gettext
    // takes LANGUAGE (which it ignores in the C locale).
    locale_t before = uselocale(messages_);
    // Without a translation dgettext returns english itself, so the result is then only as
    // long-lived as the argument.
    const char* found = dgettext(kDomain, english);
    uselocale(before);
    return found;
  }

 private:
  locale_t messages_;
};

std::string ProgramPath() {
  char path[4096];
  ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
  // A failed readlink gives an empty path, which has no slash, so CatalogDirectory falls back to
  // installedDir.
  if (size <= 0) return {};
  return std::string(path, static_cast<size_t>(size));
}

}  // namespace

std::string CatalogDirectory(const std::string& programPath, const char* installedDir) {
  size_t slash = programPath.rfind('/');
  if (slash == std::string::npos) return installedDir;
  const std::string folder = programPath.substr(0, slash);
  // For /opt/z/bin/zonpel this tries /opt/z/bin/locale, then /opt/z/bin/../share/locale.
  for (std::string dir : {folder + "/locale", folder + "/../share/locale"}) {
    struct stat st;
    std::string file = dir + "/ja/LC_MESSAGES/" + kDomain + ".mo";
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return dir;
  }
  return installedDir;
}

std::unique_ptr<Catalog> OpenJapaneseCatalog() {
  locale_t messages = newlocale(LC_MESSAGES_MASK, "C.UTF-8", static_cast<locale_t>(0));
  // Returns before the binding and setenv, so a failure leaves the process's gettext state and
  // environment unchanged.
  if (messages == static_cast<locale_t>(0)) return nullptr;
  std::string dir = CatalogDirectory(ProgramPath(), ZONPEL_LOCALEDIR);
  bindtextdomain(kDomain, dir.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
  // The 1 overwrites a LANGUAGE that the user has set.
  setenv("LANGUAGE", "ja", 1);
  return std::make_unique<GlibcCatalog>(messages);
}

}  // namespace zonpel
