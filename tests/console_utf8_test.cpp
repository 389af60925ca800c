// The converting sink under standard output: Shift_JIS in, UTF-8 out, columns kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "core/text_stream.h"
#include "fake_dos.h"
#include "host/console.h"
#include "host/utf8_sink.h"

namespace zonpel {
namespace {

using testing::MemorySink;

std::string Convert(const std::string& sjis) {
  MemorySink out;
  auto sink = Utf8Sink::Make(out);
  EXPECT_NE(sink, nullptr);
  if (!sink) return "";
  sink->Put(reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size());
  sink->Flush();
  return out.bytes;
}

struct ConversionCase {
  const char* what;
  std::string sjis;
  std::string utf8;
};

TEST(ConsoleUtf8, ConvertsShiftJisAndKeepsAsciiAndControlBytes) {
  const ConversionCase cases[] = {
      {"ascii and line ends", "A ~\\\r\n", "A ~\\\r\n"},
      {"hiragana", "\x82\xA0\x82\xF1", "あん"},
      {"halfwidth full stop, one byte", "\xA1", "｡"},
      {"halfwidth katakana", "\xB1\xDF", "ｱﾟ"},
      {"option minus, two columns wide", "\x81\x7C\x82\x6F", "－Ｐ"},
      {"NEC row 13, circled digit", "\x87\x40", "①"},
      {"NEC-selected IBM extension", "\xED\x40", "纊"},
      {"IBM extension", "\xFA\x40", "ⅰ"},
      {"trail bytes 0x80 and 0xFC", "\x83\x80\x9F\xFC", "ム滌"},
      {"unassigned pair", "\x85\x40", "〓"},
      {"user-defined area pair", "\xF0\x40", "〓"},
      {"lead byte before a line end", "\x82\r\n", "〓\r\n"},
      {"lead byte before a blank or ESC", "\x9B\x20\x9B\x1B", "〓 〓\x1B"},
      {"bytes with no character", "\x80\xA0\xFD\xFE\xFF", "〓〓〓〓〓"},
      {"control bytes pass unchanged", std::string("\x1B[2J\a\x7F\0", 7),
       std::string("\x1B[2J\a\x7F\0", 7)},
      {"lead byte at the very end", "A\x82", "A〓"},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.sjis), c.utf8) << c.what;
}

TEST(ConsoleUtf8, PairSplitAcrossTwoPutsWaitsForItsTrailByte) {
  MemorySink out;
  auto sink = Utf8Sink::Make(out);
  ASSERT_NE(sink, nullptr);
  const uint8_t first[] = {'a', 0x82};
  const uint8_t second[] = {0xA0, 'b'};
  sink->Put(first, sizeof first);
  EXPECT_EQ(out.bytes, "a");
  sink->Put(second, sizeof second);
  EXPECT_EQ(out.bytes, "aあb");
}

TEST(ConsoleUtf8, PairAcrossTheStreamBlockBoundaryStaysWhole) {
  MemorySink out;
  auto sink = Utf8Sink::Make(out);
  ASSERT_NE(sink, nullptr);
  TextStream stream(*sink);
  std::string fill(TextStream::kBufferSize - 1, 'x');
  stream.Write(fill.data(), fill.size());
  stream.Write("\x82\xA0\n");
  stream.Flush();
  EXPECT_EQ(out.bytes, fill + "あ\r\n");
}

TEST(ConsoleUtf8, BannerReadsAsItsJapaneseText) {
  MemorySink out;
  auto sink = Utf8Sink::Make(out);
  ASSERT_NE(sink, nullptr);
  TextStream stream(*sink);
  stream.Write(
      "\n\x82\x63\x82\x89\x82\x93\x82\x8B \x82\x63\x82\x95\x82\x8D\x82\x90  "  // Ｄｉｓｋ Ｄｕｍｐ
      "\x82\xBC\x82\xF1\x82\xD8\x82\xE9  "                                     // ぞんぺる
      "\x82\x75\x82\x85\x82\x92 \x82\x50.\x82\x51\t"                           // Ｖｅｒ １.２
      "\x82\x61\x82\x99 "                                                      // Ｂｙ
      "\x82\x6A\x82\x85\x82\x8C\x82\x96\x82\x81\x82\x92\x82\x8F (Quendrel)\n\n");  // Ｋｅｌｖａｒｏ
  stream.Flush();
  EXPECT_EQ(
      out.bytes,
      "\r\nＤｉｓｋ Ｄｕｍｐ  ぞんぺる  Ｖｅｒ １.２\tＢｙ Ｋｅｌｖａｒｏ (Quendrel)\r\n\r\n");
}

// Whatever bytes come in, no C1 control and no private-use character comes out, and every
// pair gives one character: the dump's columns cannot shift and no sequence can reach the
// terminal that was not in the input as an ASCII control byte.
TEST(ConsoleUtf8, EveryPairGivesOneVisibleCharacter) {
  MemorySink out;
  auto sink = Utf8Sink::Make(out);
  ASSERT_NE(sink, nullptr);
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      out.bytes.clear();
      const uint8_t pair[2] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
      sink->Put(pair, 2);
      sink->Flush();
      const std::string& s = out.bytes;
      ASSERT_GE(s.size(), 1u);
      for (size_t i = 0; i + 1 < s.size(); ++i)
        ASSERT_FALSE(static_cast<uint8_t>(s[i]) == 0xC2 && static_cast<uint8_t>(s[i + 1]) >= 0x80 &&
                     static_cast<uint8_t>(s[i + 1]) <= 0x9F)
            << std::hex << lead << " " << trail;
      for (size_t i = 0; i + 2 < s.size(); ++i)
        ASSERT_FALSE(static_cast<uint8_t>(s[i]) == 0xEE ||
                     (static_cast<uint8_t>(s[i]) == 0xEF && static_cast<uint8_t>(s[i + 1]) < 0xA4))
            << std::hex << lead << " " << trail;
      for (char ch : s) ASSERT_GE(static_cast<uint8_t>(ch), 0x20) << std::hex << lead << trail;
    }
  }
}

// The length of the well-formed UTF-8 character at s[i] (no overlong forms, no surrogates,
// nothing past U+10FFFF), or 0.
size_t Utf8CharAt(const std::string& s, size_t i) {
  auto at = [&](size_t k) { return k < s.size() ? static_cast<uint8_t>(s[k]) : 0; };
  auto cont = [&](size_t k) { return (at(k) & 0xC0) == 0x80; };
  uint8_t b = at(i);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return cont(i + 1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (!cont(i + 1) || !cont(i + 2)) return 0;
    if (b == 0xE0 && at(i + 1) < 0xA0) return 0;
    if (b == 0xED && at(i + 1) >= 0xA0) return 0;
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
    if (b == 0xF0 && at(i + 1) < 0x90) return 0;
    if (b == 0xF4 && at(i + 1) >= 0x90) return 0;
    return 4;
  }
  return 0;
}

// Random bytes, mostly from the Shift_JIS ranges, handed over in random pieces: the output
// is the same as for one piece, well-formed UTF-8, free of C1 controls, and its ASCII bytes
// (controls among them) are input bytes that no pair took as its trail byte.
TEST(ConsoleUtf8, RandomBytesInRandomPiecesGiveTheSameWellFormedText) {
  std::mt19937 random(20240601);
  MemorySink wholeOut;
  MemorySink out;
  auto wholeSink = Utf8Sink::Make(wholeOut);
  auto sink = Utf8Sink::Make(out);
  ASSERT_NE(sink, nullptr);
  ASSERT_NE(wholeSink, nullptr);
  for (int round = 0; round < 300; ++round) {
    std::string input(random() % 400, '\0');
    for (char& c : input) {
      unsigned r = random() % 4;
      c = static_cast<char>(r == 0   ? random() % 0x20
                            : r == 1 ? 0x81 + random() % 0x1F
                                     : random() % 0x100);
    }
    wholeOut.bytes.clear();
    wholeSink->Put(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    wholeSink->Flush();
    const std::string& whole = wholeOut.bytes;

    out.bytes.clear();
    for (size_t at = 0; at < input.size();) {
      size_t piece = random() % 5 == 0 ? 0 : 1 + random() % 7;
      piece = std::min(piece, input.size() - at);
      sink->Put(reinterpret_cast<const uint8_t*>(input.data()) + at, piece);
      at += piece;
    }
    sink->Flush();
    ASSERT_EQ(out.bytes, whole) << "round " << round;

    size_t nextIn = 0;  // the ASCII bytes out are a subsequence of the bytes in
    for (size_t i = 0; i < whole.size();) {
      size_t n = Utf8CharAt(whole, i);
      ASSERT_NE(n, 0u) << "round " << round << " at " << i;
      ASSERT_FALSE(n == 2 && static_cast<uint8_t>(whole[i]) == 0xC2 &&
                   static_cast<uint8_t>(whole[i + 1]) <= 0x9F)
          << "C1 control, round " << round << " at " << i;
      if (n == 1) {
        while (nextIn < input.size() && input[nextIn] != whole[i]) ++nextIn;
        ASSERT_LT(nextIn, input.size()) << "ASCII byte not from the input, round " << round;
        ++nextIn;
      }
      i += n;
    }
  }
}

TEST(ConsoleUtf8, EncodingFollowsTheSettingThenTheTerminalAndLocale) {
  struct Case {
    const char* setting;
    bool terminal;
    const char* codeset;
    ConsoleEncoding expected;
  };
  const Case cases[] = {
      {"sjis", true, "UTF-8", ConsoleEncoding::ShiftJis},
      {"utf8", false, "ANSI_X3.4-1968", ConsoleEncoding::Utf8},
      {nullptr, true, "UTF-8", ConsoleEncoding::Utf8},
      {nullptr, true, "utf8", ConsoleEncoding::Utf8},
      {nullptr, false, "UTF-8", ConsoleEncoding::ShiftJis},
      {nullptr, true, "ANSI_X3.4-1968", ConsoleEncoding::ShiftJis},
      {nullptr, true, "EUC-JP", ConsoleEncoding::ShiftJis},
      {"SJIS", true, "UTF-8", ConsoleEncoding::Utf8},  // an unknown value decides nothing
      {"", false, "UTF-8", ConsoleEncoding::ShiftJis},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseConsoleEncoding(c.setting, c.terminal, c.codeset), c.expected)
        << (c.setting ? c.setting : "(unset)") << " " << c.terminal << " " << c.codeset;
}

}  // namespace
}  // namespace zonpel
