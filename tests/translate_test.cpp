// The language of zonpel's own text, chosen from the environment, and Tr's lookups in the
// catalog that a host opens.
#include "text/translate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text/own_text.h"

namespace {

using zonpel::Language;
using zonpel::LanguageNames;

// Each row of the table sends one set of environment names through ChooseLanguage and compares the
// answer with the language expected. The lookup test instead puts a counting catalog in use, calls
// Tr and reads the count. The catalog in use is state that outlives a single call, so that test
// depends on its order: no catalog first, then its own, then none again.
struct LanguageCase {
  const char* name;
  // Filled by position, and what a row leaves out becomes null or false; reordering the fields of
  // LanguageNames would shift the rows' meaning.
  LanguageNames names;
  Language expected;
};

constexpr Language kJa = Language::Japanese;
constexpr Language kEn = Language::English;

// {LC_ALL, LC_MESSAGES, LANG, LANGUAGE, the system is Japanese}
const LanguageCase kLanguageCases[] = {
    {"nothing set", {}, kEn},
    {"LANG=ja_JP.UTF-8", {nullptr, nullptr, "ja_JP.UTF-8"}, kJa},
    {"LANG=ja_JP.SJIS", {nullptr, nullptr, "ja_JP.SJIS"}, kJa},
    {"LANG=ja", {nullptr, nullptr, "ja"}, kJa},
    {"LANG=ja@x", {nullptr, nullptr, "ja@x"}, kJa},
    {"LANG=ja.UTF-8", {nullptr, nullptr, "ja.UTF-8"}, kJa},
    {"LANG=jam_JM, another language", {nullptr, nullptr, "jam_JM"}, kEn},
    {"LANG=en_US.UTF-8", {nullptr, nullptr, "en_US.UTF-8"}, kEn},
    {"LC_MESSAGES=ja_JP.UTF-8", {nullptr, "ja_JP.UTF-8", "en_US.UTF-8"}, kJa},
    {"LC_ALL wins over LC_MESSAGES", {"en_US.UTF-8", "ja_JP.UTF-8", nullptr}, kEn},
    {"LC_ALL=ja_JP.UTF-8 over LANG", {"ja_JP.UTF-8", nullptr, "en_US.UTF-8"}, kJa},
    {"an empty LC_ALL is unset", {"", nullptr, "ja_JP.UTF-8"}, kJa},
    {"LC_ALL=C over LANG=ja", {"C", nullptr, "ja_JP.UTF-8"}, kEn},
    {"LC_ALL=POSIX", {"POSIX", nullptr, "ja_JP.UTF-8"}, kEn},
    {"LANGUAGE=ja alone", {nullptr, nullptr, nullptr, "ja"}, kJa},
    {"LANGUAGE=ja_JP:en", {nullptr, nullptr, "en_US.UTF-8", "ja_JP:en"}, kJa},
    {"LANGUAGE=ja in C.UTF-8", {"C.UTF-8", nullptr, nullptr, "ja"}, kJa},
    {"LANGUAGE=ja in the C locale", {"C", nullptr, nullptr, "ja"}, kEn},
    {"LANGUAGE=en_US over LANG=ja", {nullptr, nullptr, "ja_JP.UTF-8", "en_US"}, kEn},
    {"LANGUAGE=de:ja starts with another", {nullptr, nullptr, nullptr, "de:ja"}, kEn},
    {"an empty LANGUAGE is unset", {nullptr, nullptr, "ja_JP.UTF-8", ""}, kJa},
    {"a Japanese system", {nullptr, nullptr, nullptr, nullptr, true}, kJa},
    {"a Japanese system, LANG=en_US", {nullptr, nullptr, "en_US.UTF-8", nullptr, true}, kEn},
    {"a Japanese system, LANGUAGE=en", {nullptr, nullptr, nullptr, "en", true}, kEn},
    {"a Japanese system, LC_ALL=C", {"C", nullptr, nullptr, nullptr, true}, kEn},
};

TEST(Language, IsChosenFromTheLocaleOfMessagesAndLanguage) {
  for (const LanguageCase& c : kLanguageCases) {
    // The row's name tells which case failed, and the loop still goes on to the rest.
    EXPECT_EQ(zonpel::ChooseLanguage(c.names), c.expected) << c.name;
  }
}

TEST(Language, AsciiStreamsStayEnglish) {
  EXPECT_TRUE(zonpel::ShowsJapanese(zonpel::OwnEncoding::Utf8));
  EXPECT_TRUE(zonpel::ShowsJapanese(zonpel::OwnEncoding::ShiftJis));
  EXPECT_FALSE(zonpel::ShowsJapanese(zonpel::OwnEncoding::Ascii));
}

// A catalog of one sentence that counts its lookups.
class OneSentence : public zonpel::Catalog {
 public:
  // A miss gives back the argument itself, not a copy, so the test can tell it by its address.
  const char* Find(const char* english) const override {
    ++lookups;
    return std::strcmp(english, "cannot open") == 0 ? "開けません" : english;
  }
  // Mutable because Find is const and still has to count.
  mutable int lookups = 0;
};

TEST(Translate, TrLooksInTheCatalogInUseAndNeverForTheEmptySentence) {
  static const char kOpen[] = N_("cannot open");
  static const char kOther[] = "no such sentence";
  // EXPECT_EQ on two char pointers compares addresses: an untranslated sentence must come back as
  // the very same pointer.
  EXPECT_EQ(zonpel::Tr(kOpen), kOpen) << "English while no catalog is in use";
  OneSentence catalog;
  zonpel::UseCatalog(&catalog);
  EXPECT_STREQ(zonpel::Tr(kOpen), "開けません");
  EXPECT_EQ(zonpel::Tr(kOther), kOther);
  // gettext answers the empty sentence with the catalog's header.
  static const char kEmpty[] = "";
  EXPECT_EQ(zonpel::Tr(kEmpty), kEmpty);
  // One lookup for kOpen and one for kOther; a lookup of kEmpty would make it 3.
  EXPECT_EQ(catalog.lookups, 2);
  // The catalog is a local of this test, so it must be out of use before it is destroyed.
  zonpel::UseCatalog(nullptr);
  EXPECT_EQ(zonpel::Tr(kOpen), kOpen);
}

}  // namespace
