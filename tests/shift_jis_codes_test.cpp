// The one reader of Shift_JIS into shown codes that every host encodes: pairs split between
// two Puts, a lead byte with no partner, the bytes that pass as they are.
#include "text/shift_jis_codes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zonpel {
namespace {

// The codes as text: a byte as itself, a code as U+XXXX, a blank after it as "_".
struct Recorder {
  std::string text;
  void Byte(uint8_t b) { text += static_cast<char>(b); }
  void Code(const ShownCode& c) {
    char u[8];
    std::snprintf(u, sizeof u, "U+%04X", c.CodePoint);
    text += u;
    if (c.Blank) text += '_';
  }
};

std::string Read(const std::vector<std::string>& puts, bool flush = true) {
  static const auto codes = std::make_unique<ShownCodes>(AmbiguousWidth::Narrow);
  ShiftJisReader reader;
  Recorder out;
  for (const std::string& p : puts) {
    reader.Put(*codes, reinterpret_cast<const uint8_t*>(p.data()), p.size(), out);
  }
  if (flush) reader.Flush(*codes, out);
  return out.text;
}

TEST(ShiftJisReader, GivesEachCodeOnceWhereverThePutsCutIt) {
  const struct {
    std::vector<std::string> puts;
    const char* codes;
  } cases[] = {
      {{"A\x82\xA0\r\n"}, "AU+3042\r\n"},        // あ between ASCII and CR LF
      {{"\x82", "\xA0"}, "U+3042"},              // a pair cut between two Puts
      {{"\x82", "", "\xA0"}, "U+3042"},          // an empty Put between
      {{"\x83\x9F"}, "U+0391_"},                 // Α: narrow, a blank after it
      {{"\xB1"}, "U+FF71"},                      // ｱ alone
      {{"\x82\r\n"}, "U+FFFD\r\n"},              // a lead byte before no trail byte
      {{"\x82", "A"}, "U+3013"},                 // 0x41 ends a pair, which has no character
      {{"\x82"}, "U+FFFD"},                      // a lead byte left at the end
      {{"\x80\xA0\xFD"}, "U+FFFDU+FFFDU+FFFD"},  // bytes with no character of their own
      {{"\xF0\x40"}, "U+3013"},                  // a user-defined pair: 〓
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.puts), c.codes) << c.codes;
  // Before Flush, a lead byte at the end waits.
  EXPECT_EQ(Read({"A\x82"}, false), "A");
}

}  // namespace
}  // namespace zonpel
