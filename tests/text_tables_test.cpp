// The tables zonpel carries for text: every Shift_JIS code as the C library's CP932 converter
// reads it, East Asian Width as Unicode's data has it, and the column policy over both.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "text/columns.h"
#include "text/east_asian_width.h"
#include "text/printable.h"
#include "text/shift_jis.h"
#include "text/utf8.h"

namespace zonpel {
namespace {

// The one code point of code through iconv's CP932, 0 when it has none.
uint32_t IconvCodePoint(iconv_t cd, const uint8_t* code, size_t size) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[2] = {static_cast<char>(code[0]), size > 1 ? static_cast<char>(code[1]) : '\0'};
  uint8_t out[16];
  char* inPtr = in;
  size_t inLeft = size;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
    return 0;
  EXPECT_EQ(sizeof out - outLeft, 4u) << "one character for each code";
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
}

// The committed table is iconv's CP932, code for code (make_shift_jis_table.py makes it so).
TEST(TextTables, ShiftJisTableIsTheCp932OfIconvForEveryCode) {
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "no CP932 converter";
  size_t pairs = 0;
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    uint8_t code = static_cast<uint8_t>(b);
    uint32_t expected = IsShiftJisLead(code) ? 0 : IconvCodePoint(cd, &code, 1);
    EXPECT_EQ(ShiftJisSingleCodePoint(code), expected) << "byte " << b;
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsShiftJisLead(static_cast<uint8_t>(lead))) continue;
    for (unsigned trail = 0x00; trail <= 0xFF; ++trail) {
      uint8_t code[2] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
      uint32_t expected = IsShiftJisTrail(code[1]) ? IconvCodePoint(cd, code, 2) : 0;
      ASSERT_EQ(ShiftJisPairCodePoint(code[0], code[1]), expected) << lead << " " << trail;
      pairs += expected != 0;
    }
  }
  iconv_close(cd);
  EXPECT_EQ(ShiftJisSingleCodePoint('A'), 'A');
  EXPECT_GT(pairs, 9000u);  // JIS X 0208, the NEC and IBM extensions, the user-defined area
}

// Every cell of the two arrays themselves, also those that no lookup reaches, against
// iconv's CP932. The table is meant to differ from CP932 in two places only, both by
// construction: the trail 0x7F column holds 0 (0x7F ends no pair, whatever a converter makes
// of it), and the singles of the lead bytes hold 0 (a lead byte is no character alone).
TEST(TextTables, EveryCellOfTheShiftJisArraysIsCp932) {
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "no CP932 converter";
  size_t cells = 0, differ = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsShiftJisLead(static_cast<uint8_t>(lead))) continue;
    const unsigned index = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
    ASSERT_LT(index, kShiftJisLeads);
    for (unsigned t = 0; t < kShiftJisTrails; ++t) {
      const uint8_t code[2] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(t + 0x40)};
      const uint32_t cp932 = IconvCodePoint(cd, code, 2);
      const uint32_t expected = code[1] == 0x7F ? 0 : cp932;
      differ += expected != cp932;
      ASSERT_EQ(kShiftJisPairs[index][t], expected) << std::hex << lead << " " << t + 0x40;
      ++cells;
    }
  }
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    const uint8_t code = static_cast<uint8_t>(b);
    const uint32_t cp932 = IconvCodePoint(cd, &code, 1);
    const uint32_t expected = IsShiftJisLead(code) ? 0 : cp932;
    differ += expected != cp932;
    ASSERT_EQ(kShiftJisSingles[b - 0x80], expected) << std::hex << b;
  }
  iconv_close(cd);
  EXPECT_EQ(cells, size_t{kShiftJisLeads} * kShiftJisTrails);
  // How many cells the two exceptions make differ here: a lead byte alone is no character
  // to iconv either, and neither is lead+0x7F, so none.
  EXPECT_EQ(differ, 0u);
}

// The reverse gives every character of the table a code that reads back as that character,
// and none to any other; of a character's several codes the one of JIS X 0208, then of the
// NEC row 13, then of the IBM rows, then of the NEC-selected IBM rows.
TEST(TextTables, ShiftJisCodeOfEveryCharacterReadsBackAsIt) {
  size_t characters = 0;
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    const uint16_t code = ShiftJisCodeOf(cp);
    if (code == 0) continue;
    ++characters;
    const uint16_t back = code > 0xFF ? ShiftJisPairCodePoint(code >> 8, code & 0xFF)
                                      : ShiftJisSingleCodePoint(static_cast<uint8_t>(code));
    ASSERT_EQ(back, cp) << std::hex << cp;
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsShiftJisLead(static_cast<uint8_t>(lead))) continue;
    for (unsigned trail = kShiftJisTrailFirst; trail <= 0xFC; ++trail) {
      uint16_t cp = ShiftJisPairCodePoint(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
      if (cp != 0) {
        ASSERT_NE(ShiftJisCodeOf(cp), 0) << std::hex << lead << trail;
      }
    }
  }
  EXPECT_GT(characters, 7000u);
  struct Case {
    uint32_t codePoint;
    uint16_t code;
  };
  const Case cases[] = {
      {0x65E5, 0x93FA},  // 日
      {0xFF71, 0xB1},    // ｱ, a byte of its own
      {0x2235, 0x81E6},  // ∵, also 0x879A in the NEC row 13
      {0x2170, 0xFA40},  // ⅰ, also 0xEEEF in the NEC-selected rows
      {0xFFE2, 0x81CA},  // ￢, also 0xEEF9 and 0xFA54
      {0x9AD9, 0xFBFC},  // 髙, also 0xEEE0
      {0x7E8A, 0xFA5C},  // 纊, also 0xED40 in the NEC-selected rows
      {0xE000, 0xF040},  // the user-defined area
      {'A', 0},          // ASCII is no business of the table
      {0x0080, 0},      {0x00E9, 0}, {0xFFFD, 0}, {0x1F600, 0}, {0x110000, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShiftJisCodeOf(c.codePoint), c.code) << std::hex << c.codePoint;
}

TEST(TextTables, LeadAndTrailBytesAreTheShiftJisRanges) {
  std::string leads, trails;
  for (unsigned b = 0; b <= 0xFF; ++b) {
    if (IsShiftJisLead(static_cast<uint8_t>(b))) leads += static_cast<char>(b);
    if (IsShiftJisTrail(static_cast<uint8_t>(b))) trails += static_cast<char>(b);
  }
  ASSERT_EQ(leads.size(), kShiftJisLeads);
  EXPECT_EQ(leads.front(), '\x81');
  EXPECT_EQ(leads[30], '\x9F');
  EXPECT_EQ(leads[31], '\xE0');
  EXPECT_EQ(leads.back(), '\xFC');
  EXPECT_EQ(ShiftJisLeadIndex(0xE0), 31u);
  EXPECT_EQ(ShiftJisLeadIndex(0xFC), kShiftJisLeads - 1);
  EXPECT_EQ(trails.size(), kShiftJisTrails - 1);  // 0x7F ends no pair
  EXPECT_EQ(trails.front(), '\x40');
  EXPECT_EQ(trails.back(), '\xFC');
  EXPECT_EQ(trails.find('\x7F'), std::string::npos);
}

// The committed widths are those of Unicode's data, for every code point, where Debian's
// unicode-data is installed (make_widths.py makes them so).
TEST(TextTables, WidthTableIsUnicodesEastAsianWidth) {
  std::ifstream data("/usr/share/unicode/EastAsianWidth.txt");
  if (!data) GTEST_SKIP() << "unicode-data is not installed";
  std::vector<EastAsianWidth> expected(0x110000, EastAsianWidth::Narrow);
  std::string line;
  size_t lines = 0;
  while (std::getline(data, line)) {
    const std::string missing = "# @missing:";
    if (line.rfind(missing, 0) == 0) line = line.substr(missing.size());
    unsigned first = 0, last = 0;
    char klass[4] = {};
    if (std::sscanf(line.c_str(), " %x..%x ; %3[A-Za-z]", &first, &last, klass) != 3) {
      if (std::sscanf(line.c_str(), " %x ; %3[A-Za-z]", &first, klass) != 2) continue;
      last = first;
    }
    ASSERT_LE(last, 0x10FFFFu) << line;
    std::string k = klass;
    EastAsianWidth w = k == "W" || k == "F" ? EastAsianWidth::Wide
                       : k == "A"           ? EastAsianWidth::Ambiguous
                                            : EastAsianWidth::Narrow;
    for (unsigned cp = first; cp <= last; ++cp) expected[cp] = w;
    ++lines;
  }
  ASSERT_GT(lines, 1000u);
  for (uint32_t cp = 0; cp < expected.size(); ++cp) {
    ASSERT_EQ(EastAsianWidthOf(cp), expected[cp]) << "U+" << std::hex << cp;
  }
}

// Every code point against Unicode's own data: printable when its general category is a
// letter, number, punctuation, symbol or space separator (ranges given by their First and
// Last lines included).
TEST(TextTables, PrintableTableIsUnicodesCategories) {
  std::ifstream data("/usr/share/unicode/UnicodeData.txt");
  if (!data) GTEST_SKIP() << "unicode-data is not installed";
  std::vector<bool> expected(0x110000, false);
  std::string line;
  size_t lines = 0;
  unsigned first = 0;
  while (std::getline(data, line)) {
    const size_t a = line.find(';'), b = line.find(';', a + 1), c = line.find(';', b + 1);
    ASSERT_NE(c, std::string::npos) << line;
    const unsigned cp = static_cast<unsigned>(std::stoul(line.substr(0, a), nullptr, 16));
    const std::string name = line.substr(a + 1, b - a - 1),
                      category = line.substr(b + 1, c - b - 1);
    ASSERT_LE(cp, 0x10FFFFu) << line;
    const bool good =
        std::string("LNPS").find(category[0]) != std::string::npos || category == "Zs";
    ++lines;
    if (name.size() > 8 && name.compare(name.size() - 8, 8, ", First>") == 0) {
      first = cp;
      continue;
    }
    const unsigned from =
        name.size() > 7 && name.compare(name.size() - 7, 7, ", Last>") == 0 ? first : cp;
    for (unsigned x = from; x <= cp; ++x) expected[x] = good;
  }
  ASSERT_GT(lines, 10000u);
  for (uint32_t cp = 0; cp < expected.size(); ++cp) {
    ASSERT_EQ(IsPrintableCodePoint(cp), expected[cp]) << "U+" << std::hex << cp;
  }
}

TEST(TextTables, WidthRangesAreInOrderAndApart) {
  ASSERT_GT(kWidthRangeCount, 0u);
  for (size_t i = 0; i < kWidthRangeCount; ++i) {
    EXPECT_LE(kWidthRanges[i].First, kWidthRanges[i].Last) << i;
    EXPECT_NE(kWidthRanges[i].Width, EastAsianWidth::Narrow) << i;
    if (i > 0) {
      EXPECT_LT(kWidthRanges[i - 1].Last, kWidthRanges[i].First) << i;
    }
  }
  EXPECT_EQ(EastAsianWidthOf(0), EastAsianWidth::Narrow);
  EXPECT_EQ(EastAsianWidthOf(0x10FFFF), EastAsianWidth::Narrow);
  EXPECT_EQ(EastAsianWidthOf(0x110000), EastAsianWidth::Narrow);
}

struct PairCase {
  const char* what;
  uint8_t lead, trail;
  uint16_t narrowAmbiguous;  // the character under each setting
  bool blankNarrow;
  bool blankWide;
};

TEST(TextColumns, PairsKeepTwoColumns) {
  const PairCase cases[] = {
      {"hiragana a, wide", 0x82, 0xA0, 0x3042, false, false},
      {"fullwidth A, F", 0x82, 0x60, 0xFF21, false, false},
      {"plus-minus, ambiguous", 0x81, 0x7D, 0x00B1, true, false},
      {"Greek Alpha, ambiguous", 0x83, 0x9F, 0x0391, true, false},
      {"box drawing, ambiguous", 0x84, 0x9F, 0x2500, true, false},
      {"circled digit one, ambiguous", 0x87, 0x40, 0x2460, true, false},
      {"IBM small roman numeral one, ambiguous", 0xFA, 0x40, 0x2170, true, false},
      {"fullwidth broken bar, F", 0xFA, 0x55, 0xFFE4, false, false},
      {"kanji of the IBM extension", 0xFB, 0xFC, 0x9AD9, false, false},
      {"unassigned pair", 0x85, 0x40, kGeta, false, false},
      {"user-defined area (private use)", 0xF0, 0x40, kGeta, false, false},
      {"0x7F ends no pair", 0x82, 0x7F, kGeta, false, false},
  };
  for (const PairCase& c : cases) {
    ShownCode narrow = ShowPair(c.lead, c.trail, AmbiguousWidth::Narrow);
    ShownCode wide = ShowPair(c.lead, c.trail, AmbiguousWidth::Wide);
    EXPECT_EQ(narrow.CodePoint, c.narrowAmbiguous) << c.what;
    EXPECT_EQ(wide.CodePoint, c.narrowAmbiguous) << c.what;
    EXPECT_EQ(narrow.Blank, c.blankNarrow) << c.what;
    EXPECT_EQ(wide.Blank, c.blankWide) << c.what;
  }
}

// The pairs that a terminal draws one column wide are all ambiguous: with ambiguous
// characters wide, no pair has a blank after it. And no pair gives a character that cannot be
// shown.
TEST(TextColumns, NarrowPairsAreTheAmbiguousOnes) {
  size_t narrow = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsShiftJisLead(static_cast<uint8_t>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      auto l = static_cast<uint8_t>(lead), t = static_cast<uint8_t>(trail);
      ShownCode shown = ShowPair(l, t, AmbiguousWidth::Narrow);
      ASSERT_TRUE(shown.CodePoint == kGeta || IsShownCharacter(shown.CodePoint));
      ASSERT_FALSE(ShowPair(l, t, AmbiguousWidth::Wide).Blank) << lead << " " << trail;
      narrow += shown.Blank;
    }
  }
  // 283 of JIS X 0208 and their copies among the NEC and IBM extensions.
  EXPECT_EQ(narrow, 306u);
}

TEST(TextColumns, SingleBytesKeepOneColumn) {
  EXPECT_EQ(ShowSingle(0xA1), 0xFF61);  // ｡
  EXPECT_EQ(ShowSingle(0xB1), 0xFF71);  // ｱ
  EXPECT_EQ(ShowSingle(0xDF), 0xFF9F);  // ﾟ
  for (uint8_t b : {0x80, 0xA0, 0xFD, 0xFE, 0xFF}) EXPECT_EQ(ShowSingle(b), kReplacement) << +b;
  for (uint8_t b : {0x81, 0x9F, 0xE0, 0xFC}) EXPECT_EQ(ShowSingle(b), kReplacement) << +b;
}

TEST(TextColumns, ShownCharactersAreNoControlNorPrivateUse) {
  const struct {
    uint32_t cp;
    bool shown;
  } cases[] = {{0x41, false},  {0x85, false},   {0x9F, false},   {0xA0, true},
               {0x3042, true}, {0xD800, false}, {0xE000, false}, {0xF8FF, false},
               {0xF900, true}, {0xFFFD, false}, {0x20000, false}};
  for (const auto& c : cases) EXPECT_EQ(IsShownCharacter(c.cp), c.shown) << std::hex << c.cp;
}

TEST(TextColumns, AmbiguousIsWideOnlyWhenSetToWide) {
  EXPECT_EQ(ReadAmbiguousWidth("wide"), AmbiguousWidth::Wide);
  for (const char* other : {"", "narrow", "WIDE", "wide ", "2"}) {
    EXPECT_EQ(ReadAmbiguousWidth(other), AmbiguousWidth::Narrow) << other;
  }
  EXPECT_EQ(ReadAmbiguousWidth(nullptr), AmbiguousWidth::Narrow);
}

// Reading a character at each bound of UTF-8: the first and last code point of every
// length, the surrogates, overlong forms, lead and continuation bytes out of place.
TEST(TextUtf8, ReadsEachCharacterAtTheBoundsOfItsLength) {
  const struct {
    std::string bytes;
    size_t length;  // 0: not a character
    uint32_t codePoint;
  } cases[] = {
      {"\x7F", 1, 0x7F},
      {"\xC2\x80", 2, 0x80},
      {"\xDF\xBF", 2, 0x7FF},
      {"\xC1\xBF", 0, 0},  // U+007F, overlong
      {"\xE0\xA0\x80", 3, 0x800},
      {"\xE0\x9F\xBF", 0, 0},  // overlong
      {"\xED\x9F\xBF", 3, 0xD7FF},
      {"\xED\xA0\x80", 0, 0},  // U+D800
      {"\xED\xBF\xBF", 0, 0},  // U+DFFF
      {"\xEE\x80\x80", 3, 0xE000},
      {"\xEF\xBF\xBF", 3, 0xFFFF},
      {"\xF0\x90\x80\x80", 4, 0x10000},
      {"\xF0\x8F\xBF\xBF", 0, 0},  // overlong
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0},
      {"\x80", 0, 0},
      {"\xC2\x41", 0, 0},
      {"\xC2\xC0", 0, 0},
      {"\xE3\x81", 0, 0},  // cut
  };
  for (const auto& c : cases) {
    uint32_t cp = 0xABCD;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(c.bytes.data());
    EXPECT_EQ(Utf8CharAt(p, c.bytes.size(), cp), c.length) << ::testing::PrintToString(c.bytes);
    if (c.length != 0) {
      EXPECT_EQ(cp, c.codePoint) << ::testing::PrintToString(c.bytes);
    }
    EXPECT_EQ(IsUtf8Text(p, c.bytes.size()), c.length != 0) << ::testing::PrintToString(c.bytes);
  }
}

}  // namespace
// Each size of UTF-8 at both of its bounds, and the values with no UTF-8 form, which come out
// as U+FFFD: compared with iconv's UTF-32 to UTF-8.
TEST(TextUtf8, EveryLengthAtItsBoundsIsIconvsUtf8AndNoCharacterIsFffd) {
  const uint32_t valid[] = {0,      0x7F,   0x80,   0x7FF,   0x800,   0xD7FF,
                            0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF};
  iconv_t cd = iconv_open("UTF-8", "UTF-32LE");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (uint32_t cp : valid) {
    char in[4] = {static_cast<char>(cp), static_cast<char>(cp >> 8), static_cast<char>(cp >> 16),
                  0};
    char expected[8];
    char* inp = in;
    char* outp = expected;
    size_t inLeft = 4, outLeft = sizeof expected;
    ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<size_t>(-1)) << cp;
    std::string got;
    AppendUtf8(got, cp);
    EXPECT_EQ(got, std::string(expected, outp)) << std::hex << cp;
  }
  iconv_close(cd);
  for (uint32_t cp : {0xD800u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu}) {
    uint8_t out[4];
    ASSERT_EQ(EncodeUtf8(cp, out), 3u) << std::hex << cp;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "\xEF\xBF\xBD") << std::hex << cp;
  }
}

}  // namespace zonpel
