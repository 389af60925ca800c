// The lines of --list and the host names of --copy: each column byte for byte, and every
// name that could leave its directory or that the host cannot take made safe.
#include <gtest/gtest.h>

#include <string>

#include "files/host_names.h"
#include "files/list_line.h"

namespace zonpel {
namespace {

// Runs tables of inputs through the formatting and naming functions in memory and compares the
// results with literal strings or flags. The first two tests turn stored DOS date and time words
// into list text and decide whether a file may be given that time. The last two turn disk names
// into host names under a Linux and a Windows rule set: SafeHostName judges one name alone, while
// NamesInDirectory remembers what it has handed out, so the rows of its table depend on their
// order.
TEST(ListLine, EachColumnAsStored) {
  const struct {
    // The attribute bits print lowest first as RHSVDA, so 0x12 (bits 1 and 4) gives -H--D-. The
    // range is padded to four hex digits but grows beyond them, as 10000-1FFFF shows.
    ListRow row;
    const char* line;
  } cases[] = {
      // 1995-07-14 12:34:56: date (15 << 9 | 7 << 5 | 14), time (12 << 11 | 34 << 5 | 28).
      {{"file", true, 2847, 0x1EEE, 0x645C, 0x20, true, 0x21, 0x26, true, "/DOC/MEMO.TXT"},
       "file\t2847\t1995-07-14 12:34:56\t-----A\t0021-0026+\t/DOC/MEMO.TXT\n"},
      {{"dir", false, 0, 0x1EEE, 0x645C, 0x12, true, 0x10000, 0x1FFFF, false, "/A"},
       "dir\t-\t1995-07-14 12:34:56\t-H--D-\t10000-1FFFF\t/A\n"},
      {{"label", false, 0, 0, 0, 0x08, false, 0, 0, false, "/VOL"},
       "label\t-\t-\t---V--\t-\t/VOL\n"},
      {{"file", true, 0, 0x0021, 0xBF7D, 0x3F, false, 0, 0, false, "/E"},
       "file\t0\t1980-01-01 23:59:58\tRHSVDA\t-\t/E\n"},
      // A date and time that no calendar has are shown as stored.
      {{"deleted", true, 4294967295u, 0xFFFF, 0xFFFF, 0x00, true, 0, 0, false, "/?X"},
       "deleted\t4294967295\t2107-15-31 31:63:62\t------\t0000-0000\t/?X\n"},
  };
  for (const auto& c : cases) {
    // Text already in the string shows that the function appends and does not replace.
    std::string line = "before:";
    AppendListLine(c.row, line);
    EXPECT_EQ(line, std::string("before:") + c.line);
  }
}

TEST(ListLine, AFileGetsOnlyATimeThatAClockShows) {
  const struct {
    uint16_t date, time;
    // The two results differ on purpose: month 13 can still be printed as stored, but no file can
    // be given it. Seconds are stored halved, so a field of 30 in 0x601E means second 60.
    bool listed, dated;
  } cases[] = {
      {0x1EEE, 0x645C, true, true},    // 1995-07-14 12:34:56
      {0x0021, 0xBF7D, true, true},    // 1980-01-01 23:59:58
      {0x0000, 0x645C, false, false},  // no date
      {0x1E0E, 0x645C, true, false},   // month 0
      {0x1FAE, 0x645C, true, false},   // month 13
      {0x1EE0, 0x645C, true, false},   // day 0
      {0x1EEE, 0xC000, true, false},   // hour 24
      {0x1EEE, 0x6780, true, false},   // minute 60
      {0x1EEE, 0x601E, true, false},   // second 60
  };
  for (const auto& c : cases) {
    LocalTime t;
    EXPECT_EQ(DosLocalTime(c.date, c.time, t), c.listed) << c.date << " " << c.time;
    // Only the returned flags are compared; the contents of t are not.
    EXPECT_EQ(DosFileTime(c.date, c.time, t), c.dated) << c.date << " " << c.time;
  }
}

TEST(HostNames, WhatCouldLeaveTheDirectoryOrIsRefusedBecomesUnderscores) {
  const NameRules linux, windows{true, true};
  const struct {
    // Some literals are split because a hex escape takes in all hex digits that follow: "\x01b"
    // would be the single byte 0x1B.
    const char* name;
    const char* onLinux;
    // The reserved-name check looks at the part before the dot without its trailing blank, so "AUX
    // .TXT" gets a prefix while CONSOLE does not.
    const char* onWindows;
  } cases[] = {
      {"MEMO.TXT", "MEMO.TXT", "MEMO.TXT"},
      {"\xE6\xBC\xA2.TXT", "\xE6\xBC\xA2.TXT", "\xE6\xBC\xA2.TXT"},  // 漢.TXT
      {"a/b", "a_b", "a_b"},
      {"a\\b", "a_b", "a_b"},
      {"..", "__", "__"},
      {".", "_", "_"},
      {"", "_", "_"},
      {"...", "...", "___"},
      {"a\x01"
       "b",
       "a_b", "a_b"},
      {"a\x7F", "a_", "a_"},
      {"a\xC2\x85", "a_", "a_"},  // U+0085, a C1 control
      {"txt\xE2\x80\xAE"
       "exe.",
       "txt_exe.", "txt_exe_"},  // U+202E turns the text round
      {"a\xE2\x80\x8B"
       "b",
       "a_b", "a_b"},  // U+200B, zero width
      {"\xEF\xBB\xBF"
       "x",
       "_x", "_x"},  // U+FEFF
      {"a:b*c?d\"e<f>g|h", "a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
      {"CON", "CON", "_CON"},
      {"con.txt", "con.txt", "_con.txt"},
      {"Nul", "Nul", "_Nul"},
      {"COM1.DAT", "COM1.DAT", "_COM1.DAT"},
      {"LPT9", "LPT9", "_LPT9"},
      {"COM0", "COM0", "COM0"},
      {"CONSOLE", "CONSOLE", "CONSOLE"},
      {"AUX .TXT", "AUX .TXT", "_AUX .TXT"},
      {"NAME ", "NAME ", "NAME_"},
      {"NAME. .", "NAME. .", "NAME___"},
      {"\xFF"
       "a",
       "\xEF\xBF\xBD"
       "a",
       "\xEF\xBF\xBD"
       "a"},  // no UTF-8: U+FFFD
  };
  for (const auto& c : cases) {
    // Fresh flags for each row, so a true from an earlier name cannot carry over.
    bool changedL = false, changedW = false;
    EXPECT_EQ(SafeHostName(c.name, linux, &changedL), c.onLinux) << c.name;
    EXPECT_EQ(SafeHostName(c.name, windows, &changedW), c.onWindows) << c.name;
    EXPECT_EQ(changedL, std::string(c.name) != c.onLinux) << c.name;
    EXPECT_EQ(changedW, std::string(c.name) != c.onWindows) << c.name;
  }
}

TEST(HostNames, NamesThatFallTogetherGetANumberBeforeTheExtension) {
  // Both objects live through the whole loop, because collisions arise only with names taken
  // earlier.
  NamesInDirectory linux(NameRules{}), windows(NameRules{true, true});
  const struct {
    const char* name;
    const char* onLinux;
    // On Windows ONE.TXT meets itself and one~2.txt, letter case ignored, and so becomes
    // ONE~3.TXT. The number goes before the last dot, but a leading dot starts no extension:
    // .hidden~2.
    const char* onWindows;
  } cases[] = {
      {"ONE.TXT", "ONE.TXT", "ONE.TXT"},     {"one.txt", "one.txt", "one~2.txt"},
      {"ONE.TXT", "ONE~2.TXT", "ONE~3.TXT"}, {"ONE~2.TXT", "ONE~2~2.TXT", "ONE~2~2.TXT"},
      {".hidden", ".hidden", ".hidden"},     {".hidden", ".hidden~2", ".hidden~2"},
      {"A.B.C", "A.B.C", "A.B.C"},           {"a.b.c", "a.b.c", "a.b~2.c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(linux.Take(c.name), c.onLinux) << c.name;
    EXPECT_EQ(windows.Take(c.name), c.onWindows) << c.name;
  }
}

}  // namespace
}  // namespace zonpel
