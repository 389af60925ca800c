// The lines zonpel writes on standard error: paths escaped so that they cannot send
// controls, in the stream's encoding (UTF-8, Shift_JIS or ASCII), long lines cut.
#include "text/error_line.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_dos.h"
#include "text/size_text.h"
#include "text/translate.h"

namespace zonpel {
namespace {

TEST(ErrorLine, PathsAreEscapedWhereNotPrintable) {
  struct Case {
    const char* path;
    const char* ascii;
    const char* utf8;
    const char* sjis;
  };
  const Case cases[] = {
      {"/disks/a.img", "/disks/a.img", "/disks/a.img", "/disks/a.img"},
      {"b\xC3\xA4"
       "d.img",
       "b\\xC3\\xA4"
       "d.img",
       "b\xC3\xA4"
       "d.img",
       "b\\xC3\\xA4"
       "d.img"},                                                        // ä, which Shift_JIS lacks
      {"\xE3\x81\x82", "\\xE3\\x81\\x82", "\xE3\x81\x82", "\x82\xA0"},  // あ
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.IMG",
       "\\xE6\\x97\\xA5\\xE6\\x9C\\xAC\\xE8\\xAA\\x9E.IMG",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.IMG", "\x93\xFA\x96\x7B\x8C\xEA.IMG"},  // 日本語.IMG
      {"\xF0\x9F\x98\x80\\", "\\xF0\\x9F\\x98\\x80\\\\", "\xF0\x9F\x98\x80\\\\",
       "\\xF0\\x9F\\x98\\x80\\\\"},  // U+1F600, which Shift_JIS lacks, and a backslash
      {"\x82\xA0.d88", "\\x82\\xA0.d88", "\\x82\\xA0.d88", "\x82\xA0.d88"},      // Shift_JIS あ
      {"x\x1B[2Jy\n", "x\\x1B[2Jy\\x0A", "x\\x1B[2Jy\\x0A", "x\\x1B[2Jy\\x0A"},  // controls
      // A right-to-left override and a zero-width space, which would reorder or hide the
      // name's text at a terminal.
      {"a\xE2\x80\xAEgpj.exe\xE2\x80\x8B", "a\\xE2\\x80\\xAEgpj.exe\\xE2\\x80\\x8B",
       "a\\xE2\\x80\\xAEgpj.exe\\xE2\\x80\\x8B", "a\\xE2\\x80\\xAEgpj.exe\\xE2\\x80\\x8B"},
      {"\xC2\x9B"
       "1m",
       "\\xC2\\x9B1m", "\\xC2\\x9B1m", "\\xC2\\x9B1m"},      // a C1 control in UTF-8
      {"\xC0\xAF", "\\xC0\\xAF", "\\xC0\\xAF", "\xC0\xAF"},  // overlong /
      {"\xED\xA0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80", "\xED\xA0\\x80"},  // a surrogate
      {"\xE3\x81", "\\xE3\\x81", "\\xE3\\x81", "\xE3\x81"},                     // cut short
      {"\x81\x1B[", "\\x81\\x1B[", "\\x81\\x1B[", "\\x81\\x1B["},  // no pair with a control
      {"a\\b\x7F", "a\\\\b\\x7F", "a\\\\b\\x7F", "a\\\\b\\x7F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorLine(OwnEncoding::Ascii).Path(c.path).View(), std::string("zonpel: ") + c.ascii);
    EXPECT_EQ(ErrorLine(OwnEncoding::Utf8).Path(c.path).View(), std::string("zonpel: ") + c.utf8);
    EXPECT_EQ(ErrorLine(OwnEncoding::ShiftJis).Path(c.path).View(),
              std::string("zonpel: ") + c.sjis);
  }
}

// On a host whose paths put a backslash between names (Windows), a backslash stays as it
// is; what is not printable is escaped all the same.
TEST(ErrorLine, BackslashPathsKeepTheirBackslashes) {
  const OwnStream windows{nullptr, OwnEncoding::Ascii, true};
  EXPECT_EQ(ErrorLine(windows).Path("\\\\.\\A:").View(), "zonpel: \\\\.\\A:");
  EXPECT_EQ(ErrorLine(windows).Path("C:\\d\x01\\\xE3\x83\x87.img").View(),
            "zonpel: C:\\d\\x01\\\\xE3\\x83\\x87.img");
  EXPECT_EQ(ErrorLine(OwnEncoding::Ascii).Path("C:\\d").View(), "zonpel: C:\\\\d");
}

TEST(ErrorLine, SizesAsAPersonReadsThem) {
  EXPECT_EQ(SizeText(uint64_t{8} << 30), "8 GiB");
  EXPECT_EQ(SizeText(64 * 1024), "64 KiB");
  EXPECT_EQ(SizeText(1474559), "1474559 bytes");
  EXPECT_EQ(SizeText(1024 * 1024 + 512), "1049088 bytes");
  EXPECT_EQ(SizeText(uint64_t{3} << 50), "3072 TiB");
}

// Send hands the whole line and its LF to the stream's sink in one piece; no sink, nothing.
TEST(ErrorLine, SendPutsOneLineEndingInLf) {
  testing::MemorySink sink;
  ErrorLine(OwnStream{&sink, OwnEncoding::Utf8}).Drive(2).Text(" x").Send();
  EXPECT_EQ(sink.bytes, "zonpel: C: x\n");
  EXPECT_EQ(sink.putEnds.size(), 1u);
  ErrorLine(OwnEncoding::Utf8).Text("nowhere").Send();  // must not crash
}

TEST(ErrorLine, NumbersReasonsAndDrives) {
  EXPECT_EQ(ErrorLine(OwnEncoding::Ascii).Drive(0).Text(" ").Drive(25).Text(" ").Drive(204).View(),
            "zonpel: A: Z: no drive:");
  // Past Z: comes no letter: 26 would be "[:".
  EXPECT_EQ(ErrorLine(OwnEncoding::Ascii).Drive(26).View(), "zonpel: no drive:");
  EXPECT_EQ(ErrorLine(OwnEncoding::Ascii).Number(0).Text(" ").Number(18446744073709551615u).View(),
            "zonpel: 0 18446744073709551615");
  EXPECT_EQ(ErrorLine(OwnEncoding::Ascii).Reason(ENOENT).View(),
            "zonpel: No such file or directory");
}

TEST(ErrorLine, ALongLineIsCutWholeAndMarked) {
  std::string path(3000, 'p');
  // Copied while the line lives: a view would outlive the temporary.
  std::string line(ErrorLine(OwnEncoding::Utf8).Path(path.c_str()).Text(": more").View());
  EXPECT_LE(line.size(), ErrorLine::kMaxSize);
  EXPECT_TRUE(line.ends_with("p...")) << line.substr(line.size() - 10);
  // Escapes are never cut in half.
  std::string bytes(1000, '\x01');
  line = std::string(ErrorLine(OwnEncoding::Ascii).Path(bytes.c_str()).View());
  EXPECT_TRUE(line.ends_with("\\x01...")) << line.substr(line.size() - 10);
}

// A catalog of one sentence in Japanese.
class Japanese : public Catalog {
 public:
  const char* Find(const char* english) const override {
    return std::string(english) == "{0} is not set" ? "{0} \xE3\x81\x8C\xE8\xA8\xAD"  // が設
                                                      "\xE5\xAE\x9A"                  // 定
                                                    : english;
  }
};

// A translated sentence is UTF-8, and goes out in the line's encoding: as it is in UTF-8,
// each character its Shift_JIS code in Shift_JIS; a piece (for a line to show later) is UTF-8.
TEST(ErrorLine, ATranslationGoesOutInTheLinesEncoding) {
  Japanese japanese;
  UseCatalog(&japanese);
  const Arg variable = Arg::Own("ZONPEL_DRIVE_Q");
  EXPECT_EQ(ErrorLine(OwnEncoding::Utf8).Say(N_("{0} is not set"), {variable}).View(),
            "zonpel: ZONPEL_DRIVE_Q \xE3\x81\x8C\xE8\xA8\xAD\xE5\xAE\x9A");
  // が設定 in Shift_JIS: 82 AA 90 DD 92 E8.
  EXPECT_EQ(ErrorLine(OwnEncoding::ShiftJis).Say(N_("{0} is not set"), {variable}).View(),
            "zonpel: ZONPEL_DRIVE_Q \x82\xAA\x90\xDD\x92\xE8");
  EXPECT_EQ(ErrorLine(OwnEncoding::Ascii).Say(N_("{0} is not set"), {variable}).View(),
            "zonpel: ZONPEL_DRIVE_Q \\xE3\\x81\\x8C\\xE8\\xA8\\xAD\\xE5\\xAE\\x9A");
  const std::string piece = Piece(N_("{0} is not set"), {variable});
  EXPECT_EQ(piece, "ZONPEL_DRIVE_Q \xE3\x81\x8C\xE8\xA8\xAD\xE5\xAE\x9A");
  EXPECT_EQ(ErrorLine(OwnEncoding::ShiftJis).Say("A: {0}", {Arg::Shown(piece.c_str())}).View(),
            "zonpel: A: ZONPEL_DRIVE_Q \x82\xAA\x90\xDD\x92\xE8");
  UseCatalog(nullptr);
}

}  // namespace
}  // namespace zonpel
