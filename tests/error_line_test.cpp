// The lines zonpel writes on standard error: paths escaped so that they cannot send
// controls, plain ASCII unless the console is UTF-8, long lines cut.
#include "text/error_line.h"

#include <gtest/gtest.h>

#include <string>

namespace zonpel {
namespace {

TEST(ErrorLine, PathsAreEscapedWhereNotPrintable) {
  struct Case {
    const char* path;
    const char* ascii;
    const char* utf8;
  };
  const Case cases[] = {
      {"/disks/a.img", "/disks/a.img", "/disks/a.img"},
      {"b\xC3\xA4"
       "d.img",
       "b\\xC3\\xA4"
       "d.img",
       "b\xC3\xA4"
       "d.img"},                                              // ä
      {"\xE3\x81\x82", "\\xE3\\x81\\x82", "\xE3\x81\x82"},    // あ
      {"\x82\xA0.d88", "\\x82\\xA0.d88", "\\x82\\xA0.d88"},   // Shift_JIS あ
      {"x\x1B[2Jy\n", "x\\x1B[2Jy\\x0A", "x\\x1B[2Jy\\x0A"},  // controls
      {"\xC2\x9B"
       "1m",
       "\\xC2\\x9B1m", "\\xC2\\x9B1m"},                        // a C1 control
      {"\xC0\xAF", "\\xC0\\xAF", "\\xC0\\xAF"},                // overlong /
      {"\xED\xA0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"\xE3\x81", "\\xE3\\x81", "\\xE3\\x81"},                // cut short
      {"a\\b\x7F", "a\\\\b\\x7F", "a\\\\b\\x7F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorLine(false).Path(c.path).View(), std::string("zonpel: ") + c.ascii);
    EXPECT_EQ(ErrorLine(true).Path(c.path).View(), std::string("zonpel: ") + c.utf8);
  }
}

TEST(ErrorLine, NumbersReasonsAndDrives) {
  EXPECT_EQ(ErrorLine(false).Drive(0).Text(" ").Drive(25).Text(" ").Drive(204).View(),
            "zonpel: A: Z: drive 204:");
  EXPECT_EQ(ErrorLine(false).Number(0).Text(" ").Number(18446744073709551615u).View(),
            "zonpel: 0 18446744073709551615");
  EXPECT_EQ(ErrorLine(false).Reason(ENOENT).View(), "zonpel: No such file or directory");
}

TEST(ErrorLine, ALongLineIsCutWholeAndMarked) {
  std::string path(3000, 'p');
  // Copied while the line lives: a view would outlive the temporary.
  std::string line(ErrorLine(true).Path(path.c_str()).Text(": more").View());
  EXPECT_LE(line.size(), ErrorLine::kMaxSize);
  EXPECT_TRUE(line.ends_with("p...")) << line.substr(line.size() - 10);
  // Escapes are never cut in half.
  std::string bytes(1000, '\x01');
  line = std::string(ErrorLine(false).Path(bytes.c_str()).View());
  EXPECT_TRUE(line.ends_with("\\x01...")) << line.substr(line.size() - 10);
}

}  // namespace
}  // namespace zonpel
