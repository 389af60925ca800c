// The encoding of zonpel's own text: ZONPEL_CONSOLE, then the locale; and text written in it.
#include "text/own_text.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_dos.h"

namespace zonpel {
namespace {

TEST(OwnText, EncodingFollowsTheSettingThenTheLocale) {
  struct Case {
    const char* setting;
    LocaleCharset locale;
    OwnEncoding expected;
  };
  const Case cases[] = {
      {nullptr, LocaleCharset::Utf8, OwnEncoding::Utf8},
      {nullptr, LocaleCharset::Posix, OwnEncoding::Utf8},
      {nullptr, LocaleCharset::ShiftJis, OwnEncoding::ShiftJis},
      {nullptr, LocaleCharset::Other, OwnEncoding::Ascii},
      {"sjis", LocaleCharset::Utf8, OwnEncoding::ShiftJis},
      {"sjis", LocaleCharset::Posix, OwnEncoding::ShiftJis},
      {"utf8", LocaleCharset::Other, OwnEncoding::Utf8},
      {"SJIS", LocaleCharset::Other, OwnEncoding::Ascii},  // an unknown value decides nothing
      {"", LocaleCharset::ShiftJis, OwnEncoding::ShiftJis},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseOwnEncoding(c.setting, c.locale), c.expected)
        << (c.setting ? c.setting : "(unset)") << " " << static_cast<int>(c.locale);
  }
}

// In Shift_JIS each character that it has is converted; one that it lacks (é, U+1F600), a
// C1 control and a byte of no UTF-8 character are escaped as ASCII escapes them.
TEST(OwnText, TextIsWrittenInUtf8InShiftJisOrInAsciiWithTheRestEscaped) {
  // あ, ｱ, a backslash, ESC, é, U+1F600, U+009B, a stray byte
  const std::string text =
      "a\tb \xE3\x81\x82\xEF\xBD\xB1\\\x1B \xC3\xA9\xF0\x9F\x98\x80\xC2\x9B\xFF\n";
  struct Case {
    OwnEncoding encoding;
    std::string expected;
  };
  const Case cases[] = {
      {OwnEncoding::Utf8, text},
      {OwnEncoding::Ascii,
       "a\tb \\xE3\\x81\\x82\\xEF\\xBD\\xB1\\\x1B \\xC3\\xA9\\xF0\\x9F\\x98\\x80\\xC2\\x9B\\xFF"
       "\n"},
      {OwnEncoding::ShiftJis,
       "a\tb \x82\xA0\xB1\\\x1B \\xC3\\xA9\\xF0\\x9F\\x98\\x80\\xC2\\x9B\\xFF\n"},
  };
  for (const Case& c : cases) {
    testing::MemorySink sink;
    WriteOwnText({&sink, c.encoding}, text);
    EXPECT_EQ(sink.bytes, c.expected);
    EXPECT_EQ(sink.putEnds.size(), 1u);
  }
  WriteOwnText({}, text);  // no sink: nothing, and no crash
}

}  // namespace
}  // namespace zonpel
