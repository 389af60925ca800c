// zonpel --map and --find through the real program on hostile volumes: map12.img with one
// fault laid into it per case (written to a scratch directory), and short98.d88, whose
// sector 13 a drive reads as 128 of its 1024 bytes (tests/fixtures/map/make_short_d88.py).
// Each case is a reading that the map once got wrong: a crash, a wrong map with status 0,
// lines one a cluster, a name or a word reaching the terminal raw.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "map12_image.h"
#include "run_program.h"
#include "test_support.h"

namespace zonpel::testing {
namespace {

// zonpel with drive A: on image (map12.img with fault laid into it).
ProgramRun OnMap12(const std::function<void(Image&)>& fault, std::vector<std::string> args,
                   std::vector<std::string> env = {}) {
  ScratchDirectory dir;
  Image image = Map12();
  fault(image);
  WriteWholeFile(dir.File("hostile.img"), image);
  env.push_back("ZONPEL_DRIVE_A=" + dir.File("hostile.img"));
  return RunProgram(std::move(args), std::move(env), dir.Path());
}

void Untouched(Image&) {}

// SPAN.TXT (17-18) and THREE.TXT (12-13) both run on into FRAG.TXT's second piece (14-16),
// each with a size of five clusters.
void SharedTail(Image& i) {
  SetFat12(i, 0x13, 0x14);
  SetFat12(i, 0x18, 0x14);
  SetSize(EntryOf(i, kMap12Root, "THREE   TXT"), 5 * 512);
  SetSize(EntryOf(i, kMap12Root, "SPAN    TXT"), 5 * 512);
}

TEST(MapReadings, ARangeOfOneSectorDrawsOneCell) {
  ProgramRun run = OnMap12(Untouched, {"--map", "A:", "--picture", "-B3", "-E3"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.substr(0, 3), "R\n\n") << run.out;
  EXPECT_NE(run.out.find("R root directory               1\n"), std::string::npos) << run.out;
}

TEST(MapReadings, ARangeThatHoldsNoSectorDrawsNothingAndPrintsNoLine) {
  const std::vector<std::string> cases[] = {
      {"--map", "A:", "--picture", "-B3", "-E1"},
      {"--map", "A:", "--picture", "-B1000"},
      {"--map", "A:", "/FRAG.TXT", "--picture", "-BFFFFFFFF", "-LFFFFFFFF"},
      {"--map", "A:", "-B3", "-E1"},
      {"--map", "A:", "/FRAG.TXT", "-B40", "-E20"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args[3]);
    ProgramRun run = OnMap12(Untouched, args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
  }
}

// map128.img has two sectors a cluster: ONE.TXT's clusters 4-7 are sectors E-15.
TEST(MapReadings, ARangeThatCutsClustersCutsTheLinesAtItsSectors) {
  const std::string one = "000F-0012\tfile\t4-6\t/ONE.TXT\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--map", "A:", "-BF", "-E12"}, one},
      {{"--map", "A:", "/ONE.TXT", "-BF", "-E12"}, one},
      {{"--map", "A:", "/ONE.TXT", "-BF", "-L1"}, "000F-000F\tfile\t4\t/ONE.TXT\n"},
      {{"--map", "A:", "/ONE.TXT", "-B15"}, "0015-0015\tfile\t7\t/ONE.TXT\n"},
      {{"--map", "A:", "/ONE.TXT", "-B16"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    ScratchDirectory cwd;
    ProgramRun run =
        RunProgram(c.args, {"ZONPEL_DRIVE_A=" + FixturePath("map/map128.img")}, cwd.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

TEST(MapReadings, ADirectorySectorReadShortIsSaidAndNeverFilledFromAnotherRead) {
  ScratchDirectory cwd;
  const std::string drive = "ZONPEL_DRIVE_A=" + FixturePath("map/short98.d88");
  ProgramRun map = RunProgram({"--map", "A:"}, {drive}, cwd.Path());
  EXPECT_EQ(map.status, 1);
  EXPECT_EQ(map.out,
            "0000-0000\tboot\t-\t-\n0001-0001\tfat1\t-\t-\n0002-0002\tfat2\t-\t-\n"
            "0003-0012\troot\t-\t/\n0013-0013\tdir\t2\t/PC98\n"
            "0014-0014\tfile\t3\t/PC98/MEMO.TXT\n0015-0017\tlost\t4-6\t-\n"
            "0018-00FF\tfree\t7-EE\t-\n");
  EXPECT_EQ(map.err, "zonpel: A: /PC98: directory sector 13 reads only 128 of its 1024 bytes\n");
  // The fault lies on MEMO.TXT's way from the root.
  ProgramRun memo = RunProgram({"--map", "A:", "/PC98/MEMO.TXT"}, {drive}, cwd.Path());
  EXPECT_EQ(memo.status, 1);
  EXPECT_EQ(memo.out, "0014-0014\tfile\t3\t/PC98/MEMO.TXT\n");
  EXPECT_EQ(memo.err, map.err);
}

TEST(MapReadings, ChainsThatShareATailGiveEveryOwnerItsWholeChainInRuns) {
  struct Case {
    std::string path, out;
  } cases[] = {
      {"/FRAG.TXT", "0030-0032\tfile\tF-11\t/FRAG.TXT\n0035-0037\tcross\t14-16\t/FRAG.TXT\n"},
      {"/THREE.TXT", "0033-0034\tfile\t12-13\t/THREE.TXT\n0035-0037\tcross\t14-16\t/THREE.TXT\n"},
      {"/SPAN.TXT", "0035-0037\tcross\t14-16\t/SPAN.TXT\n0038-0039\tfile\t17-18\t/SPAN.TXT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ProgramRun run = OnMap12(SharedTail, {"--map", "A:", c.path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
  }
  ProgramRun whole = OnMap12(SharedTail, {"--map", "A:"});
  EXPECT_NE(
      whole.out.find("0033-0034\tfile\t12-13\t/THREE.TXT\n0035-0037\tcross\t14-16\t/FRAG.TXT\n"
                     "0038-0039\tfile\t17-18\t/SPAN.TXT\n"),
      std::string::npos)
      << whole.out;
  EXPECT_EQ(whole.err,
            "zonpel: A: /THREE.TXT: cluster 14 is also in the chain of /FRAG.TXT\n"
            "zonpel: A: /SPAN.TXT: cluster 14 is also in the chain of /FRAG.TXT\n");
}

TEST(MapReadings, WithPathOnlyTheFaultsOnItsWayAreSaidAndTheRestCounted) {
  // FRAG.TXT loops, THREE.TXT runs into a free cluster, /DOC/SUB is /DOC again.
  auto faults = [](Image& i) {
    SetFat12(i, 0x11, 0x0F);
    SetFat12(i, 0x12, 0x1E);
    SetFirstCluster(EntryOf(i, kMap12Doc, "SUB        "), 2);
  };
  struct Case {
    std::string path, err;
  } cases[] = {
      {"/FRAG.TXT",
       "zonpel: A: /FRAG.TXT: its chain loops back to cluster F\n"
       "zonpel: A: and 3 more on the drive: zonpel --map A: shows them\n"},
      {"/DOC/SUB",
       "zonpel: A: /DOC/SUB: cluster 2 is also in the chain of /DOC\n"
       "zonpel: A: /DOC/SUB: the directory is walked once, as /DOC\n"
       "zonpel: A: and 2 more on the drive: zonpel --map A: shows them\n"},
      {"/ONE.TXT", "zonpel: A: and 4 more on the drive: zonpel --map A: shows them\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ProgramRun run = OnMap12(faults, {"--map", "A:", c.path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(MapReadings, TheCrashOfALongNamePartNumberedZero) {
  auto zero = [](Image& i) {
    uint8_t* e = EntryOf(i, kMap12Sub, "ALONGF~1TXT");
    e[0] = 0x20;  // a part numbered 0 after part 1, where the short entry stood
    e[11] = 0x0F;
    e[13] = e[-32 + 13];
  };
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--map", "A:"},
                                               {"--map", "A:", "--picture"},
                                               {"--find", "A:", "HELLO"}}) {
    SCOPED_TRACE(args[0] + " " + args.back());
    ProgramRun run = OnMap12(zero, args);
    EXPECT_LT(run.status, 2) << run.err;
    EXPECT_NE(run.out, "");
  }
}

// The long name of /DOC/SUB/A long file name.txt with its first character replaced.
TEST(MapReadings, NamesAndWordsNeverReachTheTerminalRaw) {
  struct Case {
    uint16_t unit;
    std::string shown;
  } cases[] = {
      {0x1B, "\\x1B"},              // ESC
      {0x9B, "\\x9B"},              // CSI of C1
      {0x202E, "\\xE2\\x80\\xAE"},  // right-to-left override
      {0x2066, "\\xE2\\x81\\xA6"},  // left-to-right isolate
      {0x200B, "\\xE2\\x80\\x8B"},  // zero-width space
      {0x200F, "\\xE2\\x80\\x8F"},  // right-to-left mark
      {0x2028, "\\xE2\\x80\\xA8"},  // line separator
      {0x2029, "\\xE2\\x80\\xA9"},  // paragraph separator
      {0xFEFF, "\\xEF\\xBB\\xBF"},  // zero-width no-break space
      {0x00E9, "\xC3\xA9"},         // é stays
      {0xFFFF, "\xEF\xBF\xBD"},     // a unit that is no character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    auto rename = [&](Image& i) {
      SetLongNameUnit(EntryOf(i, kMap12Sub, "ALONGF~1TXT"), 0, c.unit);
    };
    ProgramRun run = OnMap12(rename, {"--map", "A:", "-B26", "-L1"});
    EXPECT_EQ(run.out, "0026-0026\tfile\t5\t/DOC/SUB/" + c.shown + " long file name.txt\n");
  }
  // Words of the command line in the hints.
  struct Word {
    std::vector<std::string> args;
    std::string err;
  } words[] = {
      {{"--map", "A:", "-X\x1B[2J"}, "unknown option -X\\x1B[2J"},
      {{"--find", "A:", "ONE", "T\xE2\x80\xAEWO"}, "T\\xE2\\x80\\xAEWO is a second"},
      {{"--map", "A:", "/NO\xE2\x80\xA8PE"}, "zonpel: A: /NO\\xE2\\x80\\xA8PE: no such file"},
      {{"--find", "A:", "\xE2\x80\x8B\xC3\xA9"}, "--find: \\xE2\\x80\\x8B\xC3\xA9 has characters"},
  };
  for (const Word& w : words) {
    SCOPED_TRACE(w.err);
    ProgramRun run = OnMap12(Untouched, w.args);
    EXPECT_NE(run.err.find(w.err), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x1B'), std::string::npos);
    EXPECT_EQ(run.err.find("\xE2\x80"), std::string::npos);
  }
}

TEST(MapReadings, ALongNameTakesItsSurrogatePairsAsOneCharacter) {
  struct Case {
    uint16_t high, low;
    std::string shown;
  } cases[] = {
      {0xD800, 0xDC00, "\xF0\x90\x80\x80"},  // U+10000
      {0xDBFF, 0xDFFF, "\xF4\x8F\xBF\xBF"},  // U+10FFFF
      {0xD83D, 0xDE00, "\xF0\x9F\x98\x80"},  // U+1F600
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.high);
    auto rename = [&](Image& i) {
      uint8_t* e = EntryOf(i, kMap12Sub, "ALONGF~1TXT");
      SetLongNameUnit(e, 0, c.high);
      SetLongNameUnit(e, 1, c.low);
    };
    ProgramRun run = OnMap12(rename, {"--map", "A:", "-B26", "-L1"});
    EXPECT_EQ(run.out, "0026-0026\tfile\t5\t/DOC/SUB/" + c.shown + "long file name.txt\n");
  }
}

TEST(MapReadings, ALongNameThatShiftJisCannotHoldShowsQuestionMarks) {
  auto rename = [](Image& i) {
    uint8_t* e = EntryOf(i, kMap12Sub, "ALONGF~1TXT");
    SetLongNameUnit(e, 0, 0x00E9);  // é: no Shift_JIS
    SetLongNameUnit(e, 1, 0x6F22);  // 漢
  };
  ProgramRun run = OnMap12(rename, {"--map", "A:", "-B26", "-L1"}, {"ZONPEL_CONSOLE=sjis"});
  // 漢 is 8A BF in Shift_JIS.
  EXPECT_EQ(run.out,
            "0026-0026\tfile\t5\t/DOC/SUB/?\x8A\xBF"
            "long file name.txt\n");
}

// A short name's bytes are its own on a Shift_JIS stream: ≒ of NEC's row 13 (87 90), which
// the table takes back as 81 E0, stays 87 90; a pair whose trail is '\\' stays a pair.
TEST(MapReadings, AShortNamesBytesAreItsOwnOnAShiftJisStream) {
  struct Case {
    const char* name;  // the first two bytes of ONE.TXT's short name
    std::string utf8, sjis;
  } cases[] = {
      {"\x87\x90",
       "\xE2\x89\x92"
       "E.TXT",
       "\x87\x90"
       "E.TXT"},  // ≒E.TXT
      {"\x83\x5C",
       "\xE3\x82\xBD"
       "E.TXT",
       "\x83\x5C"
       "E.TXT"},  // ソE.TXT
      {"\x01N", "\\x01NE.TXT", "\\x01NE.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sjis);
    auto rename = [&](Image& i) {
      uint8_t* e = EntryOf(i, kMap12Root, "ONE     TXT");
      e[0] = static_cast<uint8_t>(c.name[0]);  // its long name no longer matches
      e[1] = static_cast<uint8_t>(c.name[1]);
    };
    ProgramRun utf8 = OnMap12(rename, {"--map", "A:", "-B2E", "-L1"});
    EXPECT_EQ(utf8.out, "002E-002E\tfile\tD\t/" + c.utf8 + "\n");
    ProgramRun sjis = OnMap12(rename, {"--map", "A:", "-B2E", "-L1"}, {"ZONPEL_CONSOLE=sjis"});
    EXPECT_EQ(sjis.out, "002E-002E\tfile\tD\t/" + c.sjis + "\n");
  }
}

TEST(MapReadings, PictureWithPathDrawsEveryCellOfTheFileAndCountsItsSectors) {
  // map16.img: 3 sectors a cell. /DIR1 (sector 43) shares its cell with the root's last
  // sector and /DIR1/DIR2's.
  ScratchDirectory cwd;
  const std::string drive = "ZONPEL_DRIVE_A=" + FixturePath("map/map16.img.gz");
  ProgramRun dir = RunProgram({"--map", "A:", "/DIR1", "--picture"}, {drive}, cwd.Path());
  EXPECT_EQ(dir.status, 0) << dir.err;
  EXPECT_EQ(dir.out.substr(0, 24), "......................#.");
  EXPECT_NE(dir.out.find("sectors by role, of /DIR1 and of the drive:\n"), std::string::npos)
      << dir.out;
  EXPECT_NE(dir.out.find("D directories                  1         2\n"), std::string::npos)
      << dir.out;
  EXPECT_NE(dir.out.find("# files                        0        11\n"), std::string::npos)
      << dir.out;
  ProgramRun frag = OnMap12(SharedTail, {"--map", "A:", "/SPAN.TXT", "--picture"});
  EXPECT_EQ(frag.out.substr(0, 64),
            ".....................................................#####......");
  EXPECT_NE(frag.out.find("+ cross-linked                 3         3\n"), std::string::npos)
      << frag.out;
}

// Whole pictures: one cell a cluster (map12, map128), cells of several clusters by the role
// that holds most of each (map16, map32), and with PATH; in Japanese, the line of the cell
// in each of its three forms and the legend.
TEST(MapReadings, PicturesAsTheirGoldenFilesSay) {
  struct Case {
    std::string image, path, golden;
    std::string locale = "";  // the run's LC_ALL, when not the tests' C
  } cases[] = {
      {"map12.img", "", "map12"},
      {"map16.img.gz", "", "map16"},
      {"map16.img.gz", "/DIR1", "map16_dir1"},
      {"map32.img.gz", "", "map32"},
      {"map128.img", "/SMALL/MEMO.TXT", "map128_memo"},
      {"map12.img", "", "map12.ja", "ja_JP.UTF-8"},
      {"map16.img.gz", "/DIR1", "map16_dir1.ja", "ja_JP.UTF-8"},
      {"map128.img", "/SMALL/MEMO.TXT", "map128_memo.ja", "ja_JP.UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    ScratchDirectory cwd;
    std::vector<std::string> args = {"--map", "A:", "--picture"};
    if (!c.path.empty()) args.push_back(c.path);
    std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + FixturePath("map/" + c.image)};
    if (!c.locale.empty()) env.push_back("LC_ALL=" + c.locale);
    ProgramRun run = RunProgram(args, env, cwd.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, ReadFileText(SourcePath("tests/golden/map/" + c.golden + ".picture")));
  }
}

}  // namespace
}  // namespace zonpel::testing
