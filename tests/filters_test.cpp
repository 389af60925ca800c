// The character column filters: worked cases per filter, pairs split by a line's end, the
// JIS to Shift_JIS arithmetic, and the printable-and-same-length property on random lines.
#include "render/filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace zonpel {
namespace {

using Bytes = std::vector<uint8_t>;
using Filter = void (*)(LineText&, uint16_t);

struct FilterCase {
  Bytes in;
  Bytes out;
};

// Runs filter over in, with a line buffer full of junk so that a missing NUL shows.
Bytes Filtered(Filter filter, const Bytes& in) {
  LineText text;
  text.fill(0xAA);
  std::copy(in.begin(), in.end(), text.begin());
  filter(text, static_cast<uint16_t>(in.size()));
  EXPECT_EQ(text[in.size()], 0) << "no NUL behind the line";
  return Bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(in.size()));
}

std::string Hex(const Bytes& bytes) {
  std::string s;
  char cell[4];
  for (uint8_t b : bytes) {
    std::snprintf(cell, sizeof cell, "%02X ", b);
    s += cell;
  }
  return s;
}

void ExpectCases(Filter filter, const std::vector<FilterCase>& cases) {
  for (const FilterCase& c : cases) {
    EXPECT_EQ(Hex(Filtered(filter, c.in)), Hex(c.out)) << "in: " << Hex(c.in);
  }
}

TEST(Filters, AsciiShowsOnlyPrintableAscii) {
  ExpectCases(FilterAscii,
              {
                  {{0x41, 0x00, 0x7F, 0x20, 0x80, 0x7E}, {0x41, 0x2E, 0x2E, 0x20, 0x2E, 0x7E}},
                  {{0x1F, 0x21, 0xFF, 0x0A, 0xA1}, {0x2E, 0x21, 0x2E, 0x2E, 0x2E}},
              });
}

TEST(Filters, ShiftJisKeepsPairsOfLeadBytes81To9FOnly) {
  ExpectCases(FilterShiftJis,
              {
                  {{0x82, 0xA0, 0x41}, {0x82, 0xA0, 0x41}},
                  {{0x41, 0x82}, {0x41, 0x2E}},
                  {{0x82, 0x31}, {0x2E, 0x31}},
                  {{0x82, 0x0A}, {0x2E, 0x2E}},
                  {{0x82, 0x7F}, {0x2E, 0x2E}},
                  {{0x82, 0xFD}, {0x2E, 0x2E}},
                  {{0x81, 0x81, 0x81}, {0x81, 0x81, 0x2E}},
                  {{0x82, 0x80}, {0x82, 0x80}},
                  {{0x82, 0xA0, 0xB1}, {0x82, 0xA0, 0x2E}},
                  {{0xE8, 0xA0}, {0x2E, 0x2E}},
                  {{0x80, 0xA0, 0xE0, 0xFF}, {0x2E, 0x2E, 0x2E, 0x2E}},
                  // A lead byte from 0xE0 up is no lead byte; its second
                  // byte is judged by itself: ASCII, a lead byte, a period.
                  {{0xE0, 0x40, 0xE0, 0x89, 0x9F}, {0x2E, 0x40, 0x2E, 0x89, 0x9F}},
                  {{0xEA, 0xA4, 0x20}, {0x2E, 0x2E, 0x20}},
                  // Trail range edges: 0x40 and 0xFC are trails, 0x3F is not.
                  {{0x9F, 0x40, 0x9F, 0xFC, 0x9F, 0x3F}, {0x9F, 0x40, 0x9F, 0xFC, 0x2E, 0x3F}},
                  // Katakana and blanks outside a pair.
                  {{0xB1, 0x20, 0xDF, 0x7E}, {0x2E, 0x20, 0x2E, 0x7E}},
              });
}

TEST(Filters, JisPairsEachRunFromItsFirstByte) {
  ExpectCases(FilterJis, {
                             {{0x24, 0x22}, {0x82, 0xA0}},
                             {{0x30, 0x21}, {0x88, 0x9F}},
                             {{0x21, 0x21}, {0x81, 0x40}},
                             {{0x41, 0x42, 0x43}, {0x91, 0x61, 0x43}},
                             {{0x20, 0x41}, {0x2E, 0x41}},
                             {{0x41, 0x0D, 0x42}, {0x41, 0x2E, 0x42}},
                             {{0x24, 0xA2}, {0x24, 0x2E}},
                             {{0x5F, 0x21}, {0xE0, 0x40}},
                             {{0x7E, 0x7E}, {0xEF, 0xFC}},
                             // The escape byte is a period; what follows pairs anew.
                             {{0x1B, 0x24, 0x42, 0x24, 0x22}, {0x2E, 0x82, 0xC0, 0x82, 0xA0}},
                             {{0x7F, 0x21, 0x7E, 0xFF}, {0x2E, 0x81, 0x9E, 0x2E}},
                         });
}

TEST(Filters, JisToShiftJisAtTheEdgesOfItsArithmetic) {
  struct Case {
    uint16_t jis, sjis;
  };
  for (const Case& c : {Case{0x2121, 0x8140}, Case{0x2122, 0x8141}, Case{0x255F, 0x837E},
                        Case{0x2560, 0x8380}, Case{0x257E, 0x839E}, Case{0x2621, 0x839F},
                        Case{0x5E7E, 0x9FFC}, Case{0x5F21, 0xE040}, Case{0x7E7E, 0xEFFC}}) {
    EXPECT_EQ(JisToShiftJis(c.jis), c.sjis) << std::hex << c.jis;
  }
}

TEST(Filters, JisToShiftJisCoversTheTrailRangesWithoutGaps) {
  // Odd first bytes give trails 0x40 to 0x9E without 0x7F, even ones 0x9F to 0xFC.
  for (unsigned j1 = 0x21; j1 <= 0x7E; ++j1) {
    unsigned expectedLead = j1 <= 0x5E ? 0x81 + (j1 - 0x21) / 2 : 0xE0 + (j1 - 0x5F) / 2;
    std::vector<unsigned> trails;
    for (unsigned j2 = 0x21; j2 <= 0x7E; ++j2) {
      uint16_t s = JisToShiftJis(static_cast<uint16_t>(j1 << 8 | j2));
      EXPECT_EQ(s >> 8, expectedLead) << std::hex << j1 << ' ' << j2;
      trails.push_back(s & 0xFF);
    }
    EXPECT_EQ(trails.front(), (j1 & 1) ? 0x40u : 0x9Fu) << std::hex << j1;
    EXPECT_EQ(trails.back(), (j1 & 1) ? 0x9Eu : 0xFCu) << std::hex << j1;
    for (size_t i = 1; i < trails.size(); ++i) {
      unsigned step = trails[i - 1] == 0x7E ? 2 : 1;
      EXPECT_EQ(trails[i], trails[i - 1] + step) << std::hex << j1;
    }
  }
}

// A pair cut by the line's end: the tail of one line, then the next line judged afresh.
TEST(Filters, ShiftJisPairSplitByTheLineEnd) {
  Bytes line1(16, 0x41);
  line1[15] = 0x82;  // lead byte, its trail on the next line
  Bytes expected1(16, 0x41);
  expected1[15] = 0x2E;
  EXPECT_EQ(Hex(Filtered(FilterShiftJis, line1)), Hex(expected1));

  // The next line's first byte: ASCII from 0x40 to 0x7E, a new lead byte from 0x81 to
  // 0x9F, a period for any other byte from 0x80 up.
  ExpectCases(FilterShiftJis, {
                                  {{0xA0, 0x41}, {0x2E, 0x41}},
                                  {{0x60, 0x41}, {0x60, 0x41}},
                                  {{0x88, 0x9F, 0x41}, {0x88, 0x9F, 0x41}},
                                  {{0x80, 0x41}, {0x2E, 0x41}},
                              });

  // A 64-byte line behaves the same at its last position.
  Bytes wide(64, 0x20);
  wide[62] = 0x82;
  wide[63] = 0xA0;  // a whole pair at the end stays
  EXPECT_EQ(Hex(Filtered(FilterShiftJis, wide)), Hex(wide));
  wide[62] = 0x20;
  wide[63] = 0x9F;
  Bytes wideOut = wide;
  wideOut[63] = 0x2E;
  EXPECT_EQ(Hex(Filtered(FilterShiftJis, wide)), Hex(wideOut));
}

TEST(Filters, JisPairSplitByTheLineEnd) {
  // 24 22 24 | 22 ...: the odd byte stays ASCII, the next line pairs from its first byte.
  Bytes line1(16, 0x20);
  line1[13] = 0x24;
  line1[14] = 0x22;
  line1[15] = 0x24;
  Bytes expected1(16, 0x2E);
  expected1[13] = 0x82;
  expected1[14] = 0xA0;
  expected1[15] = 0x24;
  EXPECT_EQ(Hex(Filtered(FilterJis, line1)), Hex(expected1));
  ExpectCases(FilterJis, {{{0x22, 0x24, 0x22}, {0x81, 0xA2, 0x22}}});
}

// The Shift_JIS rules step by step, kept by a trail position as the filter's description
// gives them; the filter itself runs from a table and must agree on every line.
void StepwiseShiftJis(LineText& text, uint16_t n) {
  constexpr int kNone = -1;
  int trail = kNone;
  for (int i = 0; i < n; ++i) {
    if (text[i] == 0x7F || text[i] < 0x20) text[i] = 0x2E;
    uint8_t b = text[i];
    if (b <= 0x3F || b >= 0xFD) {
      if (trail == i) {
        text[i - 1] = 0x2E;
        trail = kNone;
      }
    } else if (b >= 0x81 && b <= 0x9F && trail != i) {
      trail = i + 1;
    }
    if ((trail == kNone || trail < i) && text[i] >= 0x80) text[i] = 0x2E;
  }
  if (trail == n) text[n - 1] = 0x2E;
  text[n] = 0;
}

TEST(Filters, ShiftJisAgreesWithTheStepwiseRulesOnRandomLines) {
  std::mt19937 random(4242);
  // Byte classes that the rules tell apart, so that short random lines meet every sequence.
  const uint8_t samples[] = {0x00, 0x0A, 0x1F, 0x20, 0x3F, 0x40, 0x7E, 0x7F, 0x80,
                             0x81, 0x9F, 0xA0, 0xDF, 0xE0, 0xFC, 0xFD, 0xFF};
  for (int round = 0; round < 10000; ++round) {
    uint16_t n = static_cast<uint16_t>(1 + random() % 64);
    LineText ours, theirs;
    for (uint16_t i = 0; i < n; ++i) {
      unsigned r = random();
      ours[i] = (r & 1) ? samples[(r >> 1) % sizeof samples] : static_cast<uint8_t>(r >> 8);
    }
    theirs = ours;
    FilterShiftJis(ours, n);
    StepwiseShiftJis(theirs, n);
    ASSERT_TRUE(std::equal(ours.begin(), ours.begin() + n + 1, theirs.begin()))
        << Hex(Bytes(ours.begin(), ours.begin() + n)) << "\n"
        << Hex(Bytes(theirs.begin(), theirs.begin() + n));
  }
  // Every pair of bytes, at the end of a line and inside one.
  for (unsigned a = 0; a < 256; ++a) {
    for (unsigned b = 0; b < 256; ++b) {
      for (uint8_t after : {uint8_t{0x41}, uint8_t{0x82}}) {
        LineText ours{}, theirs{};
        ours[0] = static_cast<uint8_t>(a);
        ours[1] = static_cast<uint8_t>(b);
        ours[2] = after;
        theirs = ours;
        uint16_t n = after == 0x41 ? 3 : 2;
        FilterShiftJis(ours, n);
        StepwiseShiftJis(theirs, n);
        ASSERT_EQ(ours, theirs) << std::hex << a << ' ' << b;
      }
    }
  }
}

// The JIS rules step by step, kept by a pair position as the filter's description gives them.
void StepwiseJis(LineText& text, uint16_t n) {
  constexpr int kNone = -1;
  int pair = kNone;
  for (int i = 0; i < n; ++i) {
    uint8_t b = text[i];
    if (b <= 0x20 || b >= 0x7F) {
      text[i] = 0x2E;
    } else if (pair == i) {
      uint16_t sjis = JisToShiftJis(static_cast<uint16_t>(text[i - 1] << 8 | b));
      text[i - 1] = static_cast<uint8_t>(sjis >> 8);
      text[i] = static_cast<uint8_t>(sjis);
    } else {
      pair = i + 1;
    }
  }
  text[n] = 0;
}

void StepwiseAscii(LineText& text, uint16_t n) {
  for (int i = 0; i < n; ++i) {
    if (text[i] < 0x20 || text[i] > 0x7E) text[i] = 0x2E;
  }
  text[n] = 0;
}

// The filters take a whole line of 16 or 64 bytes at once, on masks of the bytes' kinds,
// and four hex lines of 16 at once the same way; they must agree with the rules byte by
// byte on every line, pairs across the 16-byte pieces of a wide line, at its last position
// and (for four lines) at each line's end and start included.
TEST(Filters, WholeLinesAgreeWithTheStepwiseRules) {
  struct Pair {
    Filter filter;
    Filter stepwise;
    CharCode code;
    const char* name;
  };
  const Pair filters[] = {{FilterAscii, StepwiseAscii, CharCode::Ascii, "ascii"},
                          {FilterShiftJis, StepwiseShiftJis, CharCode::ShiftJis, "shift_jis"},
                          {FilterJis, StepwiseJis, CharCode::Jis, "jis"}};
  auto expectSame = [&](const LineText& line, uint16_t n) {
    for (const Pair& f : filters) {
      LineText ours = line, theirs = line;
      ours[n] = theirs[n] = 0xAA;
      f.filter(ours, n);
      f.stepwise(theirs, n);
      ASSERT_TRUE(std::equal(ours.begin(), ours.begin() + n + 1, theirs.begin()))
          << f.name << " on " << Hex(Bytes(line.begin(), line.begin() + n)) << "\n"
          << Hex(Bytes(ours.begin(), ours.begin() + n)) << "\n"
          << Hex(Bytes(theirs.begin(), theirs.begin() + n));
      if (n != 64) continue;
      // The same 64 bytes as four hex lines of 16, each filtered by itself.
      LineText four = line, apart = line, narrow = line;
      FilterFourHexLines(f.code, four.data(), four);
      FilterFourHexLinesWithoutAvx2(f.code, narrow.data(), narrow);
      ASSERT_TRUE(std::equal(four.begin(), four.begin() + 65, narrow.begin()))
          << f.name << " four lines, with and without AVX2, of "
          << Hex(Bytes(line.begin(), line.begin() + 64));
      // From bytes elsewhere, into a text that holds other bytes: the same, and the bytes
      // stay as they were.
      for (auto* filter : {&FilterFourHexLines, &FilterFourHexLinesWithoutAvx2}) {
        LineText from = line, into;
        into.fill(0x55);
        filter(f.code, from.data(), into);
        ASSERT_TRUE(std::equal(four.begin(), four.begin() + 65, into.begin()))
            << f.name << " four lines from elsewhere, of "
            << Hex(Bytes(line.begin(), line.begin() + 64));
        ASSERT_TRUE(from == line);
      }
      for (int k = 0; k < 4; ++k) {
        LineText one{};
        std::copy(apart.begin() + 16 * k, apart.begin() + 16 * k + 16, one.begin());
        f.stepwise(one, 16);
        std::copy(one.begin(), one.begin() + 16, apart.begin() + 16 * k);
      }
      ASSERT_TRUE(std::equal(four.begin(), four.begin() + 64, apart.begin()))
          << f.name << " four lines of " << Hex(Bytes(line.begin(), line.begin() + 64)) << "\n"
          << Hex(Bytes(four.begin(), four.begin() + 64)) << "\n"
          << Hex(Bytes(apart.begin(), apart.begin() + 64));
    }
  };
  // A run of bytes that pair (lead bytes, JIS bytes) of every length at every position,
  // between bytes that end it and followed by a byte that can complete a pair or not.
  const uint8_t runBytes[] = {0x81, 0x9F, 0x41, 0x7E};
  const uint8_t around[] = {0x20, 0x41, 0xA0, 0x3F, 0xFD, 0x0A};
  for (uint16_t n : {uint16_t{16}, uint16_t{64}}) {
    for (uint8_t run : runBytes) {
      for (uint8_t other : around) {
        for (int start = 0; start < n; ++start) {
          for (int end = start + 1; end <= n; ++end) {
            LineText line;
            line.fill(other);
            for (int i = start; i < end; ++i) line[i] = run;
            expectSame(line, n);
          }
        }
      }
    }
  }
  // Random lines, from the whole byte range and from the kinds the rules tell apart.
  std::mt19937 random(777);
  const uint8_t samples[] = {0x00, 0x1F, 0x20, 0x21, 0x3F, 0x40, 0x5E, 0x5F, 0x60, 0x7E,
                             0x7F, 0x80, 0x81, 0x9F, 0xA0, 0xE0, 0xFC, 0xFD, 0xFF};
  for (int round = 0; round < 20000; ++round) {
    uint16_t n = (round & 1) ? 64 : 16;
    LineText line;
    for (uint16_t i = 0; i < n; ++i) {
      unsigned r = random();
      line[i] = (round & 2) ? samples[r % sizeof samples] : static_cast<uint8_t>(r);
    }
    expectSame(line, n);
  }
}

// Every filter, on any bytes: n bytes out, none below 0x20, then the NUL.
TEST(Filters, RandomLinesComeOutPrintableAndOfTheSameLength) {
  std::mt19937 random(20240401);
  const Filter filters[] = {FilterAscii, FilterShiftJis, FilterJis};
  for (int round = 0; round < 3000; ++round) {
    uint16_t n = (round & 1) ? 64 : 16;
    Bytes in(n);
    // Half the lines from the whole byte range, half from the ranges that pair.
    for (uint8_t& b : in) {
      unsigned r = random();
      b = (round & 2) ? static_cast<uint8_t>(r) : static_cast<uint8_t>(0x1E + r % 0x84);
    }
    for (Filter filter : filters) {
      LineText text;
      text.fill(0xAA);
      std::copy(in.begin(), in.end(), text.begin());
      filter(text, n);
      ASSERT_EQ(text[n], 0);
      for (uint16_t i = 0; i < n; ++i) ASSERT_GE(text[i], 0x20) << "at " << i << " of " << Hex(in);
      if (n < kLineChars) {
        ASSERT_EQ(text[n + 1], 0xAA) << "wrote past the NUL";
      }
    }
  }
}

}  // namespace
}  // namespace zonpel
