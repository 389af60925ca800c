// zonpel --view at a real terminal: the program runs under a pseudo-terminal, libvterm draws
// what it writes, and each key of the view's table must bring the sector, the owner and the
// very dump lines that `zonpel A: -Bn -L1` prints for that sector; every way out leaves the
// terminal as it was found.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "run_program.h"
#include "test_support.h"
#include "vterm_run.h"

namespace zonpel {
namespace {

using testing::FixturePath;
using testing::RunProgram;
using testing::SameSettings;
using testing::ScratchDirectory;
using testing::VtermRun;

const std::string kMap12 = FixturePath("map/map12.img");  // FAT12, sectors 0 to FF

std::string Hex4(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// The dump lines of one sector as `zonpel A: -Bn -L1` prints them (UTF-8, without the
// header and the ruler), blanks at their ends dropped.
std::vector<std::string> DumpLines(const std::string& image, uint32_t sector,
                                   const std::string& mode) {
  std::vector<std::string> args = {"A:", "-B" + Hex4(sector), "-L1"};
  if (!mode.empty() && mode != "-1") args.push_back(mode);
  auto run = RunProgram(args, {"ZONPEL_DRIVE_A=" + image, "ZONPEL_CONSOLE=utf8"}, ".");
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines;
  size_t at = 0;
  bool ruler = false;
  while (at < run.out.size()) {
    size_t end = run.out.find("\r\n", at);
    if (end == std::string::npos) end = run.out.size();
    std::string line = run.out.substr(at, end - at);
    at = end + 2;
    if (!ruler) {
      ruler = line.rfind(" +----+", 0) == 0;
      continue;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Starts the view and waits for its first screen.
void Start(VtermRun& view) {
  ASSERT_TRUE(view.WaitFor([&] { return view.AltScreen() && view.Row(0).rfind("A: ", 0) == 0; }))
      << view.Picture();
}

// The screen shows sector from its line top on, in mode, as the dump prints it.
void ExpectSector(VtermRun& view, const std::string& image, uint32_t sector, size_t top,
                  const std::string& mode, const std::string& last = "00FF") {
  const std::string head = "A: " + Hex4(sector) + " / " + last + "  ";
  ASSERT_TRUE(view.WaitFor([&] { return view.Row(0).rfind(head, 0) == 0; }))
      << "wanted " << head << "\n"
      << view.Picture();
  std::vector<std::string> lines = DumpLines(image, sector, mode);
  ASSERT_GT(lines.size(), top);
  const int shown = view.Rows() - 2;
  // A frame for keys not yet done may still be on its way.
  auto wanted = [&](int r) {
    size_t i = top + static_cast<size_t>(r);
    return i < lines.size() ? lines[i] : std::string();
  };
  view.WaitFor([&] {
    for (int r = 0; r < shown; ++r) {
      if (view.Row(r + 1) != wanted(r)) return false;
    }
    return true;
  });
  for (int r = 0; r < shown; ++r) {
    EXPECT_EQ(view.Row(r + 1), wanted(r)) << "row " << r + 1 << "\n" << view.Picture();
  }
}

struct KeyCase {
  const char* name;
  const char* keys;
  uint32_t sector;
  size_t top;          // the sector's first line on screen
  const char* mode;    // the dump option the lines must match
  const char* owner;   // what the top line says after the sector numbers ("" unchecked)
  const char* bottom;  // a text the bottom line must hold ("" unchecked)
};

// map12.img: 512-byte sectors, 32 lines each, 23 of them on a screen of 25 rows (so a
// sector scrolls by up to 9 lines); FRAG.TXT is 30-32 and 35-37.
const KeyCase kKeyCases[] = {
    {"j", "j", 0, 1, "-1", "boot", ""},
    {"Down", "\x1B[B", 0, 1, "-1", "", ""},
    {"DownSS3", "\x1BOB", 0, 1, "-1", "", ""},
    {"jk", "jk", 0, 0, "-1", "", ""},
    {"DownUp", "\x1B[B\x1B[A", 0, 0, "-1", "", ""},
    {"kAtTheStart", "k", 0, 0, "-1", "", "the first sector"},
    {"jPastTheEnd", "jjjjjjjjjj", 1, 0, "-1", "fat1", ""},
    {"UpIntoThePrevious", "]k", 0, 9, "-1", "", ""},
    {"Space", " ", 0, 9, "-1", "", ""},
    {"PgDn", "\x1B[6~", 0, 9, "-1", "", ""},
    {"SpaceSpace", "  ", 1, 0, "-1", "", ""},
    {"b", "]b", 0, 9, "-1", "", ""},
    {"PgUp", "]\x1B[5~", 0, 9, "-1", "", ""},
    {"PgUpWithin", " \x1B[5~", 0, 0, "-1", "", ""},
    {"NextSector", "]]", 2, 0, "-1", "fat2", ""},
    {"PreviousSector", "]][", 1, 0, "-1", "", ""},
    {"PreviousAtTheStart", "[", 0, 0, "-1", "", "the first sector"},
    {"G", "G", 0xFF, 0, "-1", "free", ""},
    {"End", "\x1B[F", 0xFF, 0, "-1", "", ""},
    {"EndVt220", "\x1B[4~", 0xFF, 0, "-1", "", ""},
    {"NextAtTheEnd", "G]", 0xFF, 0, "-1", "", "the last sector"},
    {"g", "Gg", 0, 0, "-1", "", ""},
    {"Home", "G\x1B[H", 0, 0, "-1", "", ""},
    {"HomeVt220", "G\x1B[1~", 0, 0, "-1", "", ""},
    {"ToSector", ":2c\r", 0x2C, 0, "-1", "file /\xE6\xBC\xA2.TXT, cluster B", ""},
    {"ToSectorSmallLetters", ":3a\r", 0x3A, 0, "-1", "file /JIS.TXT, cluster 19", ""},
    {"ToSectorPastTheEnd", ":100\r", 0, 0, "-1", "", "no sector 0100: the last is 00FF"},
    {"ToSectorNotHex", ":zz\r", 0, 0, "-1", "", "zz is no sector number"},
    {"ToSectorEscaped", ":2c\x1B", 0, 0, "-1", "", ""},
    {"ToSectorBackspace", ":2cc\x7F\r", 0x2C, 0, "-1", "", ""},
    {"ToCluster", "c5\r", 0x26, 0, "-1", "file /DOC/SUB/A long file name.txt, cluster 5", ""},
    {"ToClusterNone", "c1\r", 0, 0, "-1", "", "no cluster 1: the clusters are 2 to DE"},
    {"ToFile", "f/doc/memo.txt\r", 0x25, 0, "-1", "file /DOC/MEMO.TXT, cluster 4", ""},
    {"ToFileLongName", "f/DOC/SUB/a long file name.txt\r", 0x26, 0, "-1", "", ""},
    {"ToDirectory", "f/DOC\r", 0x23, 0, "-1", "dir /DOC, cluster 2", ""},
    {"ToRoot", "f/\r", 0x03, 0, "-1", "root /", ""},
    {"ToFileNone", "f/NOPE\r", 0, 0, "-1", "", "/NOPE: no such file or directory"},
    {"TabCompletes", "f/DOC/ME\t\r", 0x25, 0, "-1", "", ""},
    {"TabCompletesADirectory", "f/do\tsu\t\r", 0x24, 0, "-1", "dir /DOC/SUB, cluster 3", ""},
    {"NextOfOwner", "f/FRAG.TXT\r>>>", 0x35, 0, "-1", "file /FRAG.TXT, cluster 14", ""},
    {"PreviousOfOwner", "f/FRAG.TXT\r>>><", 0x32, 0, "-1", "file /FRAG.TXT, cluster 11", ""},
    {"NextOfOwnerAtItsEnd", ":37\r>", 0x37, 0, "-1", "", "the owner's last sector"},
    {"OwnerOfNone", "G>", 0xFF, 0, "-1", "", "this sector has no owner"},
    {"Search", "/SPANNING\r", 0x38, 9, "-1", "file /SPAN.TXT", "found at 0038:1FC"},
    {"SearchNoMore", "/SPANNING\rn", 0x38, 9, "-1", "", "no more matches for SPANNING"},
    {"SearchBackFromNoMatch", ":50\r/SPAN\rN", 0x38, 9, "-1", "", "found at 0038:1FC"},
    {"SearchBackNoMore", "/SPANNING\rN", 0x38, 9, "-1", "", "before this one"},
    {"SearchNextWithoutText", "n", 0, 0, "-1", "", "nothing searched for yet"},
    {"SearchNone", "/NOWHERE\r", 0, 0, "-1", "", "no match for NOWHERE"},
    {"SearchJis", "t/\xE6\xBC\xA2\xE5\xAD\x97\r", 0x3A, 0, "-2", "file /JIS.TXT", "found"},
    {"ModeJis", "t", 0, 0, "-2", "", ""},
    {"ModeAscii", "tt", 0, 0, "-0", "", ""},
    {"ModeChars", "ttt", 0, 0, "-C", "", ""},
    {"ModeRoundAgain", "tttt", 0, 0, "-1", "", ""},
    {"ModeCharsOnAName", ":2c\rttt", 0x2C, 0, "-C", "", ""},
    {"MapGoes", "mjjj\r", 0x03, 0, "-1", "root /", ""},
    {"MapFromHere", ":30\rmj\r", 0x33, 0, "-1", "file /THREE.TXT, cluster 12", ""},
    {"MapBack", ":30\rmq", 0x30, 0, "-1", "", ""},
    {"KeysAndBack", "?x", 0, 0, "-1", "", ""},
    {"UnknownKey", "Z", 0, 0, "-1", "", "no such key: ? shows the keys"},
};

class ViewKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ViewKeys, BringWhatTheTableSays) {
  const KeyCase& c = GetParam();
  VtermRun view({"--view", "A:"}, {"ZONPEL_DRIVE_A=" + kMap12});
  Start(view);
  view.Type(c.keys);
  ExpectSector(view, kMap12, c.sector, c.top, c.mode);
  if (c.owner[0] != '\0') {
    EXPECT_EQ(view.Row(0).find(std::string(c.owner)), 16u) << view.Picture();
  }
  EXPECT_NE(view.Row(0).find(c.mode), std::string::npos) << view.Picture();
  if (c.bottom[0] != '\0') {
    EXPECT_TRUE(view.WaitFor([&] { return view.Row(24).find(c.bottom) != std::string::npos; }))
        << view.Picture();
  }
  view.Type("q");
  EXPECT_EQ(view.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(View, TheKeysAndTheMapAreShownAsLists) {
  VtermRun view({"--view", "A:", "-B30"}, {"ZONPEL_DRIVE_A=" + kMap12});
  Start(view);
  view.Type("?");
  EXPECT_TRUE(view.WaitFor([&] {
    return view.Picture().find("q, Esc, Ctrl-C") != std::string::npos;
  })) << view.Picture();
  view.Type("xm");
  // The map's lines as --map writes them at a terminal, the line of the sector reversed.
  ASSERT_TRUE(view.WaitFor([&] { return view.Row(1).rfind("0000-0000       boot", 0) == 0; }))
      << view.Picture();
  int at = -1;
  for (int r = 1; r < 24; ++r) {
    if (view.Row(r).rfind("0030-0032       file    F-11    /FRAG.TXT", 0) == 0) at = r;
  }
  ASSERT_GT(at, 0) << view.Picture();
  EXPECT_TRUE(view.Reversed(at, 0));
  EXPECT_FALSE(view.Reversed(at - 1, 0));
  view.Type("q");
  ExpectSector(view, kMap12, 0x30, 0, "-1");
  view.Type("q");
  EXPECT_EQ(view.Wait(), 0);
}

TEST(View, StartsAtAPathOrAtB) {
  {
    VtermRun view({"--view", "A:", "/SPAN.TXT"}, {"ZONPEL_DRIVE_A=" + kMap12});
    Start(view);
    ExpectSector(view, kMap12, 0x38, 0, "-1");
    view.Type("q");
    EXPECT_EQ(view.Wait(), 0);
  }
  {
    VtermRun view({"--view", "A:", "-B2e", "-C"}, {"ZONPEL_DRIVE_A=" + kMap12});
    Start(view);
    ExpectSector(view, kMap12, 0x2E, 0, "-C");
    view.Type("q");
    EXPECT_EQ(view.Wait(), 0);
  }
}

TEST(View, AMatchStandsOutInTheCellsAndTheCharacters) {
  VtermRun view({"--view", "A:"}, {"ZONPEL_DRIVE_A=" + kMap12});
  Start(view);
  // SPANNING: the last 4 bytes of sector 38 (its line 1F0, row 23 with lines 9 on) and
  // the first 4 of sector 39.
  view.Type("/SPANNING\r");
  ExpectSector(view, kMap12, 0x38, 9, "-1");
  ASSERT_TRUE(view.WaitFor([&] { return view.Reversed(23, 48); })) << view.Picture();
  for (int column : {48, 49, 57, 58, 73, 76}) EXPECT_TRUE(view.Reversed(23, column)) << column;
  for (int column : {10, 45, 46, 47, 72}) EXPECT_FALSE(view.Reversed(23, column)) << column;
  view.Type("]");
  ExpectSector(view, kMap12, 0x39, 0, "-1");
  ASSERT_TRUE(view.WaitFor([&] { return view.Reversed(1, 10); })) << view.Picture();
  for (int column : {10, 19, 20, 61, 64}) EXPECT_TRUE(view.Reversed(1, column)) << column;
  for (int column : {21, 22, 65}) EXPECT_FALSE(view.Reversed(1, column)) << column;
  EXPECT_FALSE(view.Reversed(2, 10));
  view.Type("q");
  EXPECT_EQ(view.Wait(), 0);
}

// At a terminal that takes Shift_JIS, the screen is written in Shift_JIS: the dump's bytes
// as they are, the names converted.
TEST(View, AShiftJisTerminalGetsShiftJis) {
  VtermRun view({"--view", "A:", "-B2c"}, {"ZONPEL_DRIVE_A=" + kMap12, "ZONPEL_CONSOLE=sjis"});
  ASSERT_TRUE(view.WaitFor([&] { return view.Raw().find("-1 Shift_JIS") != std::string::npos; }))
      << view.Raw();
  EXPECT_NE(view.Raw().find("file /\x8A\xBF.TXT, cluster B"), std::string::npos);  // 漢
  EXPECT_EQ(view.Raw().find("\xE6\xBC\xA2"), std::string::npos);                   // no UTF-8 of it
  view.Type("q");
  EXPECT_EQ(view.Wait(), 0);
}

// In the user's language: the keys and the messages in Japanese, the dump's lines as they
// are.
TEST(View, SpeaksTheUsersLanguage) {
  VtermRun view({"--view", "A:"}, {"ZONPEL_DRIVE_A=" + kMap12, "LC_ALL=ja_JP.UTF-8"});
  Start(view);
  EXPECT_TRUE(view.WaitFor([&] {
    return view.Row(24).rfind("q \xE7\xB5\x82\xE4\xBA\x86", 0) == 0;
  })) << view.Picture();  // q 終了
  view.Type("c5\r");
  ExpectSector(view, kMap12, 0x26, 0, "-1");
  // "、クラスタ 5"
  EXPECT_NE(view.Row(0).find("\xE3\x80\x81\xE3\x82\xAF\xE3\x83\xA9\xE3\x82\xB9\xE3\x82\xBF 5"),
            std::string::npos)
      << view.Picture();
  view.Type("q");
  EXPECT_EQ(view.Wait(), 0);
}

// Every way out: the settings as they were, the main screen back, the cursor shown.
struct ExitCase {
  const char* name;
  const char* keys;  // typed, or "" when a signal ends the view
  int signal;
  int status;  // the exit status; -1: ended by signal
};

const ExitCase kExitCases[] = {
    {"q", "q", 0, 0},
    {"Escape", "\x1B", 0, 0},
    {"CtrlC", "\x03", 0, 0},
    {"QuitInAPrompt", ":12\x03", 0, 0},
    {"Sigterm", "", SIGTERM, -1},
    {"Sighup", "", SIGHUP, -1},
    {"Sigint", "", SIGINT, 1},
};

class ViewExits : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ViewExits, LeaveTheTerminalAsItWas) {
  const ExitCase& c = GetParam();
  VtermRun view({"--view", "A:"}, {"ZONPEL_DRIVE_A=" + kMap12});
  Start(view);
  ASSERT_TRUE(view.WaitFor([&] { return view.KeyMode(); }));
  EXPECT_FALSE(view.CursorVisible());
  if (c.signal != 0) {
    kill(view.Pid(), c.signal);
  } else {
    view.Type(c.keys);
  }
  int status = view.Wait();
  if (c.status >= 0) {
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), c.status);
  } else {
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
  }
  EXPECT_TRUE(SameSettings(view.Settings(), view.SettingsAtStart()));
  EXPECT_FALSE(view.AltScreen());
  EXPECT_TRUE(view.CursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Table, ViewExits, ::testing::ValuesIn(kExitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The terminal of standard input hung up: the view ends (status 1), says why, and leaves
// its screen on standard output's terminal.
TEST(View, AReadOfTheKeysThatFailsEndsItAndLeavesTheScreen) {
  VtermRun view({"--view", "A:"}, {"ZONPEL_DRIVE_A=" + kMap12}, 80, 25, true);
  Start(view);
  view.Type("]");
  ExpectSector(view, kMap12, 1, 0, "-1");
  view.CloseInput();
  EXPECT_EQ(view.Wait(), 1 << 8);
  EXPECT_FALSE(view.AltScreen());
  EXPECT_TRUE(view.CursorVisible());
  EXPECT_NE(view.Picture().find("the terminal's input ended"), std::string::npos) << view.Picture();
}

TEST(View, IsRefusedWithoutATerminal) {
  auto run = RunProgram({"--view", "A:"}, {"ZONPEL_DRIVE_A=" + kMap12}, ".");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("--view needs a terminal"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("zonpel A:"), std::string::npos) << run.err;
}

TEST(View, RefusesWrongWordsAndDrives) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"--view"}, 2, "a drive is expected"},
      {{"--view", "A:", "-E5"}, 2, "unknown option -E"},
      {{"--view", "A:", "/A", "/B"}, 2, "one PATH is expected"},
  };
  for (const Case& c : cases) {
    auto run = RunProgram(c.args, {"ZONPEL_DRIVE_A=" + kMap12}, ".");
    EXPECT_EQ(run.status, c.status) << c.args.back();
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

TEST(View, AWrongPathOrDriveEndsItBeforeTheScreen) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"--view", "A:", "/NOPE.TXT"}, 1, "A: /NOPE.TXT: no such file or directory"},
      {{"--view", "A:", "-B100"}, 2, "A: no sector 0100: the last is 00FF"},
      {{"--view", "B:"}, 2, "ZONPEL_DRIVE_B"},
      // Refused as by a dump, with the dump's reason.
      {{"--view", "C:"}, 2, "holds no valid FAT boot sector"},
  };
  for (const Case& c : cases) {
    VtermRun view(c.args,
                  {"ZONPEL_DRIVE_A=" + kMap12, "ZONPEL_DRIVE_C=" + FixturePath("notfat.bin")});
    EXPECT_EQ(view.Wait(), c.status << 8);
    EXPECT_FALSE(view.AltScreen());
    // The rows one after another: a long line wraps at the terminal's edge (anywhere, a
    // blank included, however long the image's path).
    EXPECT_NE(view.Text().find(c.says), std::string::npos) << view.Picture();
  }
}

TEST(View, FollowsAResizeAndAsksForALargerTerminal) {
  VtermRun view({"--view", "A:"}, {"ZONPEL_DRIVE_A=" + kMap12}, 60, 20);
  ASSERT_TRUE(view.WaitFor([&] {
    return view.Row(0).find("80 columns and 5 lines") != std::string::npos;
  })) << view.Picture();
  view.Resize(100, 30);
  ExpectSector(view, kMap12, 0, 0, "-1");
  // The bottom line is on the new last row, the top line as wide as the terminal.
  EXPECT_TRUE(view.WaitFor([&] { return view.Row(29).rfind("q quit", 0) == 0; })) << view.Picture();
  EXPECT_TRUE(view.Reversed(0, 99));
  // A resize to the same size (a terminal that redraws itself) draws the whole screen anew.
  view.Settle(100);
  const size_t before = view.BytesSeen();
  kill(view.Pid(), SIGWINCH);
  EXPECT_TRUE(view.WaitFor([&] { return view.BytesSeen() > before + 2000; }))
      << view.BytesSeen() - before;
  view.Resize(80, 4);
  EXPECT_TRUE(view.WaitFor([&] {
    return view.Row(0).find("80 columns and 5 lines") != std::string::npos;
  })) << view.Picture();
  view.Type("q");
  EXPECT_EQ(view.Wait(), 0);
}

// A copy of map12.img with bytes of its own put in at offset.
std::string Patched(ScratchDirectory& dir, size_t offset, const std::string& bytes) {
  std::vector<uint8_t> image = testing::ReadWholeFile(kMap12);
  for (size_t i = 0; i < bytes.size(); ++i) image[offset + i] = static_cast<uint8_t>(bytes[i]);
  std::string path = dir.File("patched.img");
  testing::WriteWholeFile(path, image);
  return path;
}

TEST(View, SectorsHoldingEscapeSequencesNeverReachTheTerminalRaw) {
  ScratchDirectory dir;
  // In ONE.TXT's sector: clear the screen, set the title, leave the alternate screen.
  const std::string image = Patched(dir, 0x2E * 512,
                                    "\x1B[2J\x1B]0;pwned\x07\x1B[?1049l\x9B"
                                    "31m\x1B"
                                    "c");
  VtermRun view({"--view", "A:", "-B2E"}, {"ZONPEL_DRIVE_A=" + image});
  Start(view);
  ExpectSector(view, image, 0x2E, 0, "-1");
  view.Type("tt");  // the ASCII column too
  ExpectSector(view, image, 0x2E, 0, "-0");
  EXPECT_TRUE(view.AltScreen());
  EXPECT_FALSE(view.TitleSet());
  EXPECT_NE(view.Row(1).find(".[2J.]0;pwned..["), std::string::npos) << view.Picture();
  EXPECT_NE(view.Row(2).find("?1049l.31m.c"), std::string::npos) << view.Picture();
  view.Type("q");
  EXPECT_EQ(view.Wait(), 0);
}

TEST(View, NamesWithControlAndFormatCharactersAreShownFiltered) {
  ScratchDirectory dir;
  // The long name "A long file name.txt" of /DOC/SUB: its "l" becomes ESC, its "o" U+202E
  // (right-to-left override), its "n" U+200B (zero width); the checksum covers only the
  // short name, so the long name still stands.
  std::vector<uint8_t> bytes = testing::ReadWholeFile(kMap12);
  const std::string utf16 = std::string("A\0 \0l\0o\0n\0", 10);
  std::string all(bytes.begin(), bytes.end());
  size_t at = all.find(utf16);
  ASSERT_NE(at, std::string::npos);
  const std::string image = Patched(dir, at + 4, std::string("\x1B\0\x2E\x20\x0B\x20", 6));
  VtermRun view({"--view", "A:", "-B26"}, {"ZONPEL_DRIVE_A=" + image});
  Start(view);
  const std::string top = view.Row(0);
  EXPECT_NE(top.find("/DOC/SUB/A \\x1B\\xE2\\x80\\xAE\\xE2\\x80\\x8Bg file"), std::string::npos)
      << view.Picture();
  // The mode stands in its place at the right end: nothing moved the line.
  EXPECT_EQ(top.substr(top.size() - 12), "-1 Shift_JIS");
  EXPECT_FALSE(view.TitleSet());
  view.Type("q");
  EXPECT_EQ(view.Wait(), 0);
}

TEST(View, AFatThatLoopsIsWalkedAndTheViewGoesOn) {
  ScratchDirectory dir;
  // FRAG.TXT's chain F -> 10 -> 11 -> 14 made F -> 10 -> F: FAT12 entry 10 is byte 0x18
  // of the first FAT and the low half of byte 0x19 (0 here).
  const std::string image = Patched(dir, 512 + 0x18, "\x0F");
  VtermRun view({"--view", "A:", "/FRAG.TXT"}, {"ZONPEL_DRIVE_A=" + image});
  Start(view);
  ExpectSector(view, image, 0x30, 0, "-1");
  view.Type(">>>>>>");
  ExpectSector(view, image, 0x31, 0, "-1");
  EXPECT_TRUE(view.WaitFor([&] {
    return view.Row(24).find("the owner's last sector") != std::string::npos;
  })) << view.Picture();
  view.Type("q");
  EXPECT_EQ(view.Wait(), 0);
}

TEST(View, ASectorThatCannotBeReadShowsWhyAndTheViewGoesOn) {
  ScratchDirectory dir;
  // The volume says 256 sectors; the image holds 0x40 of them.
  std::vector<uint8_t> bytes = testing::ReadWholeFile(kMap12);
  bytes.resize(0x40 * 512);
  const std::string image = dir.File("short.img");
  testing::WriteWholeFile(image, bytes);
  VtermRun view({"--view", "A:", "-B3F"}, {"ZONPEL_DRIVE_A=" + image});
  Start(view);
  view.Type("]");
  // Past the drive's end the sector has no role: "-".
  ASSERT_TRUE(view.WaitFor([&] { return view.Row(0).rfind("A: 0040 / 00FF  -", 0) == 0; }))
      << view.Picture();
  EXPECT_TRUE(view.WaitFor([&] {
    return view.Row(24).find("sector 0040 lies past the end of the drive") != std::string::npos;
  })) << view.Picture();
  EXPECT_EQ(view.Row(1), "");  // no cells
  view.Type("[");
  ExpectSector(view, image, 0x3F, 0, "-1");
  view.Type("q");
  EXPECT_EQ(view.Wait(), 0);
}

TEST(View, AReadThatFailsSaysTheDrivesReason) {
  // Sector 3 of damaged.d88 is stored with a CRC error in its data.
  const std::string image = FixturePath("damaged.d88");
  VtermRun view({"--view", "A:", "-B3"}, {"ZONPEL_DRIVE_A=" + image});
  Start(view);
  EXPECT_TRUE(view.WaitFor([&] {
    return view.Row(24).find("sector 0003 cannot be read: the image stores a CRC error") !=
           std::string::npos;
  })) << view.Picture();
  EXPECT_EQ(view.Row(1), "");
  view.Type("]");
  ExpectSector(view, image, 4, 0, "-1", "0B3F");
  view.Type("q");
  EXPECT_EQ(view.Wait(), 0);
}

}  // namespace
}  // namespace zonpel
