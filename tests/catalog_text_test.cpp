// The translations of po/ja.po as zonpel writes them: every character of each one has its
// Shift_JIS code (so that a Shift_JIS stream shows it, never an escape), each keeps the
// placeholders and line ends of its English sentence, and none is the English left as it is.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fake_dos.h"
#include "test_support.h"
#include "text/own_text.h"

namespace {

// The text of one quoted line of a catalog: "..." with its C escapes.
std::string Unquote(const std::string& line) {
  std::string text;
  const size_t first = line.find('"'), last = line.rfind('"');
  for (size_t i = first + 1; i < last; ++i) {
    if (line[i] != '\\') {
      text += line[i];
      continue;
    }
    const char c = line[++i];
    text += c == 'n' ? '\n' : c == 't' ? '\t' : c;
  }
  return text;
}

// Each entry of the catalog but its header: the English and its translation.
std::vector<std::pair<std::string, std::string>> Entries(const std::string& catalog) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::string id, str, *into = nullptr;
  auto flush = [&] {
    if (!id.empty()) entries.emplace_back(id, str);
    id.clear();
    str.clear();
    into = nullptr;
  };
  size_t at = 0;
  while (at < catalog.size()) {
    size_t end = catalog.find('\n', at);
    if (end == std::string::npos) end = catalog.size();
    const std::string line = catalog.substr(at, end - at);
    at = end + 1;
    if (line.rfind("msgid ", 0) == 0) {
      flush();
      into = &id;
    } else if (line.rfind("msgstr ", 0) == 0) {
      into = &str;
    } else if (line.empty() || line[0] == '#') {
      continue;
    }
    if (into != nullptr && line.find('"') != std::string::npos) *into += Unquote(line);
  }
  flush();
  return entries;
}

// The placeholders {0} to {9} of a sentence.
std::multiset<std::string> Placeholders(const std::string& text) {
  std::multiset<std::string> marks;
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] == '{' && text[i + 2] == '}') marks.insert(text.substr(i, 3));
  }
  return marks;
}

// Whether a text has an English word: three small letters or more, not an option's
// (--copy) nor zonpel's own name.
bool HasWord(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    size_t end = i;
    while (end < text.size() && text[end] >= 'a' && text[end] <= 'z') ++end;
    if (end - i >= 3 && (i == 0 || text[i - 1] != '-') && text.substr(i, end - i) != "zonpel") {
      return true;
    }
    i = end == i ? i + 1 : end;
  }
  return false;
}

TEST(JapaneseCatalog, EveryTranslationIsShiftJisKeepsItsPlaceholdersAndIsJapanese) {
  const auto entries =
      Entries(zonpel::testing::ReadFileText(zonpel::testing::SourcePath("po/ja.po")));
  ASSERT_GT(entries.size(), 20u);
  for (const auto& [english, japanese] : entries) {
    SCOPED_TRACE(english);
    zonpel::testing::MemorySink sink;
    zonpel::WriteOwnText({&sink, zonpel::OwnEncoding::ShiftJis}, japanese);
    const std::string& written = sink.bytes;
    EXPECT_EQ(written.find("\\x"), std::string::npos) << japanese;
    EXPECT_EQ(Placeholders(japanese), Placeholders(english)) << japanese;
    // The help's paragraphs may break their lines elsewhere, but start and end as the English.
    EXPECT_EQ(japanese.front() == '\n', english.front() == '\n') << japanese;
    EXPECT_EQ(japanese.back() == '\n', english.back() == '\n') << japanese;
    bool japaneseLetters = false;
    for (unsigned char c : japanese) japaneseLetters |= c >= 0x80;
    // (A translation may also drop the words: "the {0}" is "{0}".)
    if (HasWord(english)) {
      EXPECT_TRUE(japaneseLetters || !HasWord(japanese)) << "untranslated: " << japanese;
    }
  }
}

}  // namespace
