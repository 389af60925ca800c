// The converting sink under standard output: Shift_JIS in, UTF-8 out, columns kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/text_stream.h"
#include "fake_dos.h"
#include "host_linux/console.h"
#include "host_posix/utf8_sink.h"
#include "test_support.h"
#include "text/east_asian_width.h"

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
      // Characters a terminal shows one column wide are followed by a blank.
      {"NEC row 13, circled digit", "\x87\x40", "① "},
      {"plus-minus, Greek, box drawing", "\x81\x7D\x83\x9F\x84\x9F", "± Α ─ "},
      {"NEC-selected IBM extension", "\xED\x40", "纊"},
      {"IBM extension", "\xFA\x40\xFA\x55\xFB\xFC", "ⅰ ￤髙"},
      {"trail bytes 0x80 and 0xFC", "\x83\x80\x9F\xFC", "ム滌"},
      {"unassigned pair", "\x85\x40", "〓"},
      {"user-defined area pair", "\xF0\x40", "〓"},
      // A single byte keeps its one column: U+FFFD.
      {"lead byte before a line end", "\x82\r\n", "\uFFFD\r\n"},
      {"lead byte before a blank or ESC", "\x9B\x20\x9B\x1B", "\uFFFD \uFFFD\x1B"},
      {"bytes with no character", "\x80\xA0\xFD\xFE\xFF", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"control bytes pass unchanged", std::string("\x1B[2J\a\x7F\0", 7),
       std::string("\x1B[2J\a\x7F\0", 7)},
      {"lead byte at the very end", "A\x82", "A\uFFFD"},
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

// Sizes of the Puts that reach the sink after the converter.
struct CountingSink : MemorySink {
  size_t largest = 0;
  void Put(const uint8_t* data, size_t size) override {
    largest = std::max(largest, size);
    MemorySink::Put(data, size);
  }
};

// One Put many times the converter's own block: every character arrives, in order, none
// cut, and the text goes on in pieces no larger than a block.
TEST(ConsoleUtf8, OneWriteFarLargerThanTheConverterBlock) {
  CountingSink out;
  auto sink = Utf8Sink::Make(out);
  ASSERT_NE(sink, nullptr);
  std::string in, expected;
  for (int i = 0; i < 60000; ++i) {
    in += i % 3 ? "x\x82\xA0" : "\xB1\x81\x7D\r\n";  // x あ, or ｱ ± and a line end
    expected += i % 3 ? "xあ" : "ｱ± \r\n";
  }
  sink->Put(reinterpret_cast<const uint8_t*>(in.data()), in.size());
  sink->Flush();
  ASSERT_EQ(out.bytes.size(), expected.size());
  EXPECT_TRUE(out.bytes == expected);
  EXPECT_LE(out.largest, Utf8Sink::kOutSize);
  EXPECT_GT(expected.size(), Utf8Sink::kOutSize);
}

// ZONPEL_AMBIGUOUS=wide: the ambiguous characters count two columns, so no blank follows
// them; a wide character and a single byte stay as they are.
TEST(ConsoleUtf8, AmbiguousWideWritesNoBlankAfterAmbiguousPairs) {
  const std::string text = "\x81\x7D\x83\x9F\x84\x9F\x87\x40\x82\xA0\xA1\x80\n";
  const struct {
    AmbiguousWidth ambiguous;
    std::string utf8;
  } cases[] = {
      {AmbiguousWidth::Narrow, "± Α ─ ① あ｡\uFFFD\r\n"},
      {AmbiguousWidth::Wide, "±Α─①あ｡\uFFFD\r\n"},
  };
  for (const auto& c : cases) {
    MemorySink out;
    auto sink = Utf8Sink::Make(out, c.ambiguous);
    sink->Put(reinterpret_cast<const uint8_t*>(text.data()), text.size() - 1);
    sink->Put(reinterpret_cast<const uint8_t*>("\r\n"), 2);
    sink->Flush();
    EXPECT_EQ(out.bytes, c.utf8);
    // The console passes the setting on.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    {
      auto console = MakeHostConsole(fds[1], -1, ConsoleEncoding::Utf8, c.ambiguous);
      console->Console().Write(text.c_str());
      console->Finish();
    }
    close(fds[1]);
    EXPECT_EQ(testing::ReadToEnd(fds[0], 2000), c.utf8);
    close(fds[0]);
  }
}

// ASCII goes through a block at a time: a code at any place in a long ASCII run, also right
// at the end of a block and as the last byte, comes out as it does on its own.
TEST(ConsoleUtf8, CodesAnywhereInLongAsciiRunsConvertAsOnTheirOwn) {
  const std::string codes[] = {"\x82\xA0", "\xA1", "\x82\x41",     "\x82\x20", "\x9F\xFC",
                               "\x85\x40", "\x80", "\x82\x82\xA0", "\x81\x7D"};
  MemorySink out;
  auto sink = Utf8Sink::Make(out);
  ASSERT_NE(sink, nullptr);
  auto convert = [&](const std::string& sjis) {
    out.bytes.clear();
    sink->Put(reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size());
    sink->Flush();
    return out.bytes;
  };
  for (const std::string& code : codes) {
    const std::string alone = Convert(code);
    for (size_t before = 0; before < 70; ++before) {
      for (size_t after : {size_t{0}, size_t{1}, size_t{31}, size_t{40}}) {
        std::string head(before, 'a'), tail(after, '\n');
        ASSERT_EQ(convert(head + code + tail), head + alone + tail)
            << before << " before, " << after << " after";
      }
    }
  }
}

// Every byte of the stream's block in one Put comes out in one Put, whatever it grows to: a
// terminal gets a sector in one write.
TEST(ConsoleUtf8, AWholeStreamBlockGoesOnInOnePut) {
  MemorySink out;
  auto sink = Utf8Sink::Make(out);
  ASSERT_NE(sink, nullptr);
  std::string block(TextStream::kBufferSize, '\xA1');  // each one byte in, three out
  sink->Put(reinterpret_cast<const uint8_t*>(block.data()), block.size());
  ASSERT_EQ(out.putEnds, std::vector<size_t>{3 * block.size()});
  for (size_t i = 0; i < out.bytes.size(); i += 3) ASSERT_EQ(out.bytes.substr(i, 3), "｡");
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

// The code points of a well-formed UTF-8 text; an empty list when it is not well-formed.
std::vector<uint32_t> CodePoints(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    size_t n = Utf8CharAt(s, i);
    if (n == 0) return {};
    auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(s[i + k])); };
    uint32_t cp =
        n == 1   ? b(0)
        : n == 2 ? (b(0) & 0x1F) << 6 | (b(1) & 0x3F)
        : n == 3 ? (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F)
                 : (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// The columns of a character by Unicode's East Asian Width, as zonpel counts them.
int Columns(uint32_t cp, AmbiguousWidth ambiguous) {
  switch (EastAsianWidthOf(cp)) {
    case EastAsianWidth::Wide:
      return 2;
    case EastAsianWidth::Ambiguous:
      return ambiguous == AmbiguousWidth::Wide ? 2 : 1;
    case EastAsianWidth::Narrow:
      break;
  }
  return 1;
}

// Whatever code comes in, the output of each pair of every range (the IBM extensions at
// 0xFA-0xFC among them) is its character from zonpel's table, or "〓" when it has none to
// show, two columns wide, or one column wide and a blank; each single byte from 0x80 up is
// one character one column wide, or U+FFFD. No control, C1 control or private-use character
// comes out, so the columns of a dump cannot shift and no sequence can reach the terminal.
// Widths are East Asian Width's, never the locale's, in both ambiguous settings.
TEST(ConsoleUtf8, EveryCodeGivesOneCharacterAsWideAsItsBytes) {
  for (AmbiguousWidth ambiguous : {AmbiguousWidth::Narrow, AmbiguousWidth::Wide}) {
    MemorySink out;
    auto sink = Utf8Sink::Make(out, ambiguous);
    auto check = [&](const std::string& code, uint16_t tableCp) {
      out.bytes.clear();
      sink->Put(reinterpret_cast<const uint8_t*>(code.data()), code.size());
      sink->Flush();
      std::vector<uint32_t> cps = CodePoints(out.bytes);
      std::string what = out.bytes + " for " + std::to_string(static_cast<uint8_t>(code[0]));
      if (code.size() > 1) what.append(" ").append(std::to_string(static_cast<uint8_t>(code[1])));
      if (ambiguous == AmbiguousWidth::Wide) what += ", ambiguous wide";
      ASSERT_FALSE(cps.empty()) << what;
      uint32_t cp = cps[0];
      ASSERT_FALSE(cp < 0xA0 || (cp >= 0xE000 && cp <= 0xF8FF)) << what;
      if (code.size() == 1) {
        ASSERT_EQ(cps.size(), 1u) << what;
        ASSERT_TRUE(cp == 0xFFFD || Columns(cp, ambiguous) == 1) << what;
      } else if (Columns(cp, ambiguous) == 1) {
        ASSERT_EQ(cps, (std::vector<uint32_t>{cp, ' '})) << what;
      } else {
        ASSERT_EQ(cps.size(), 1u) << what;
      }
      // "〓" and U+FFFD only for a code that has no character to show.
      if (cp == 0x3013 || cp == 0xFFFD) {
        ASSERT_TRUE(cp == tableCp || !IsShownCharacter(tableCp) ||
                    (code.size() == 1 && Columns(tableCp, ambiguous) != 1))
            << what;
      } else {
        ASSERT_EQ(cp, tableCp) << what;
      }
    };
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
      if (!IsShiftJisLead(static_cast<uint8_t>(lead))) {
        check(std::string(1, static_cast<char>(lead)), kShiftJisSingles[lead - 0x80]);
        continue;
      }
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        check({static_cast<char>(lead), static_cast<char>(trail)},
              ShiftJisPairCodePoint(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)));
      }
    }
  }
  // Some of the pairs that must read as themselves, the IBM extensions among them.
  EXPECT_EQ(Convert("\xFA\x40\xFA\x5B\xFB\x40\xFC\x4B"), "ⅰ ∵ 涖黑");
  EXPECT_EQ(Convert("\x88\x9F\xEA\xA4"), "亜熙");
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

    // The ASCII bytes out are a subsequence of the bytes in, but for the blank after a
    // character of a pair that is one column wide (all of those are below U+3000).
    size_t nextIn = 0;
    bool narrowPair = false;
    for (size_t i = 0; i < whole.size();) {
      size_t n = Utf8CharAt(whole, i);
      ASSERT_NE(n, 0u) << "round " << round << " at " << i;
      ASSERT_FALSE(n == 2 && static_cast<uint8_t>(whole[i]) == 0xC2 &&
                   static_cast<uint8_t>(whole[i + 1]) <= 0x9F)
          << "C1 control, round " << round << " at " << i;
      bool pad = narrowPair && whole[i] == ' ';
      narrowPair = n == 2 || (n == 3 && static_cast<uint8_t>(whole[i]) < 0xE3);
      if (pad) {
        narrowPair = false;
      } else if (n == 1) {
        while (nextIn < input.size() && input[nextIn] != whole[i]) ++nextIn;
        ASSERT_LT(nextIn, input.size()) << "ASCII byte not from the input, round " << round;
        ++nextIn;
      }
      i += n;
    }
  }
}

// Into a pipe the text goes on in pieces of the pipe's size: every write is one whole piece,
// what is left waits for the next Put, and Flush sends the rest; the text is the same as
// written whole. A piece size that holds any Put writes each Put whole.
TEST(ConsoleUtf8, InPiecesEveryWriteIsOneWholePieceUntilTheFlush) {
  std::string in, expected;
  for (int i = 0; i < 50000; ++i) {
    in += i % 5 ? "ab\x82\xA0" : "\xB1\x81\x7D\r\n";  // ab あ, or ｱ ± and a line end
    expected += i % 5 ? "abあ" : "ｱ± \r\n";
  }
  const size_t puts[] = {
      1, 3, 1000, 4095, TextStream::kBufferSize, 70000, 2 * TextStream::kBufferSize};
  for (size_t piece : {size_t{1}, size_t{4096}, size_t{65536}, size_t{131072}, size_t{1} << 20}) {
    MemorySink out;
    auto sink = Utf8Sink::Make(out);
    ASSERT_NE(sink, nullptr);
    sink->SetPieceSize(piece);
    bool whole = piece >= 3 * TextStream::kBufferSize;
    size_t at = 0;
    for (size_t k = 0; at < in.size(); ++k) {
      size_t size = std::min(puts[k % std::size(puts)], in.size() - at);
      size_t putsBefore = out.putEnds.size();
      sink->Put(reinterpret_cast<const uint8_t*>(in.data()) + at, size);
      at += size;
      for (size_t i = putsBefore; i < out.putEnds.size(); ++i) {
        size_t written = out.putEnds[i] - (i == 0 ? 0 : out.putEnds[i - 1]);
        if (!whole) {
          ASSERT_EQ(written, piece) << "piece " << piece << ", put " << k;
        }
      }
      ASSERT_EQ(out.bytes, expected.substr(0, out.bytes.size())) << "piece " << piece;
      // Less than a piece waits (and a lead byte at the end of the Put).
      size_t waiting = Convert(in.substr(0, at)).size() - out.bytes.size();
      if (whole) {
        ASSERT_LE(waiting, 3u) << "put " << k;
      } else {
        ASSERT_LT(waiting, piece + 3) << "piece " << piece << ", put " << k;
      }
    }
    sink->Flush();
    EXPECT_TRUE(out.bytes == expected) << "piece " << piece;
  }
}

TEST(ConsoleUtf8, EncodingFollowsTheSettingThenTheTerminalAndLocale) {
  struct Case {
    const char* setting;
    bool terminal;
    LocaleCharset locale;
    ConsoleEncoding expected;
  };
  const Case cases[] = {
      {"sjis", true, LocaleCharset::Utf8, ConsoleEncoding::ShiftJis},
      {"utf8", false, LocaleCharset::Other, ConsoleEncoding::Utf8},
      {nullptr, true, LocaleCharset::Utf8, ConsoleEncoding::Utf8},
      {nullptr, true, LocaleCharset::Posix, ConsoleEncoding::Utf8},  // a fresh machine
      {nullptr, false, LocaleCharset::Utf8, ConsoleEncoding::ShiftJis},
      {nullptr, false, LocaleCharset::Posix, ConsoleEncoding::ShiftJis},
      {nullptr, true, LocaleCharset::Other, ConsoleEncoding::ShiftJis},
      {nullptr, true, LocaleCharset::ShiftJis, ConsoleEncoding::ShiftJis},
      {"SJIS", true, LocaleCharset::Utf8,
       ConsoleEncoding::Utf8},  // an unknown value decides nothing
      {"", false, LocaleCharset::Utf8, ConsoleEncoding::ShiftJis},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseConsoleEncoding(c.setting, c.terminal, c.locale), c.expected)
        << (c.setting ? c.setting : "(unset)") << " " << c.terminal << " "
        << static_cast<int>(c.locale);
}

// LC_ALL before LC_CTYPE before LANG, the first that is set and not empty; nothing set, C and
// POSIX are the C/POSIX locale; a locale that is not installed by the character set that its
// name asks for.
TEST(ConsoleUtf8, LocaleCharsetComesFromTheFirstVariableSet) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    LocaleCharset expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, LocaleCharset::Posix},
      {"", "", "", LocaleCharset::Posix},
      {"C", nullptr, "en_US.UTF-8", LocaleCharset::Posix},
      {nullptr, "POSIX", nullptr, LocaleCharset::Posix},
      {"C.UTF-8", nullptr, nullptr, LocaleCharset::Utf8},
      {"", "", "C.UTF-8", LocaleCharset::Utf8},
      {nullptr, "C.UTF-8", "C", LocaleCharset::Utf8},
      {nullptr, nullptr, "xx_ZONPEL.UTF-8", LocaleCharset::Utf8},  // not installed
      {nullptr, nullptr, "xx_ZONPEL.utf8@euro", LocaleCharset::Utf8},
      {nullptr, nullptr, "xx_ZONPEL.SJIS", LocaleCharset::ShiftJis},
      {nullptr, nullptr, "xx_ZONPEL.Shift_JIS", LocaleCharset::ShiftJis},
      {nullptr, nullptr, "xx_ZONPEL.ISO-8859-1", LocaleCharset::Other},
      {nullptr, nullptr, "xx_ZONPEL", LocaleCharset::Other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LocaleCharsetOf(c.lcAll, c.lcCtype, c.lang), c.expected)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace zonpel
