// zonpel's own sentences in the user's language. Each English sentence is marked where it is
// written (N_, which leaves it as it is) and looked up when it is worded (Tr), so that one
// catalog holds every sentence a user reads:
//
//   const char* kNoDrive = N_("%s is not set");   ...   Tr(kNoDrive)
//
// The catalogs are po/zonpel.pot (made from the sources) and its translations in po/; the
// language is chosen once, by main, from the environment (ChooseLanguage), and a host opens
// the catalog that Tr looks in (UseCatalog).
#pragma once

#include <cstdint>

// Marks a literal as a sentence that the catalogs translate; the literal stays English.
#define N_(english) english

namespace zonpel {

enum class Language : uint8_t { English, Japanese };

// What the language is chosen from: the environment's values (nullptr when unset) and, on
// Windows, whether the user interface language is Japanese or the console's code page 932.
struct LanguageNames {
  const char* LcAll = nullptr;
  const char* LcMessages = nullptr;
  const char* Lang = nullptr;
  const char* Language = nullptr;  // LANGUAGE, a list such as "ja:en"
  bool SystemJapanese = false;
};

// Japanese when the locale of messages (the first of LC_ALL, LC_MESSAGES and LANG that is
// set and not empty) names ja ("ja", "ja_JP.UTF-8", "ja_JP@x"), or when LANGUAGE starts with
// ja; else, with none of the four set, when Windows is set to Japanese; English otherwise.
// LANGUAGE set to another language wins over the locale, and a locale of C or POSIX is
// English whatever LANGUAGE says, as with every program that gettext translates.
Language ChooseLanguage(const LanguageNames& names);

// Where Tr finds the translations of one language.
class Catalog {
 public:
  virtual ~Catalog() = default;
  // The translation of english, or english itself when the catalog has none.
  virtual const char* Find(const char* english) const = 0;
};

// Makes Tr look in catalog from now on (nullptr: English). The catalog outlives its use.
void UseCatalog(const Catalog* catalog);

// The sentence in the user's language: its translation when the language has one, else the
// English sentence itself.
const char* Tr(const char* english);

}  // namespace zonpel
