// zonpel --map and zonpel --find through the real program, on FAT volumes made by the FAT
// formatter and the copy tools (tests/fixtures/map/make_map_fixtures.sh): whole maps against
// golden files, every file's clusters against what mshowfat says of the same image, the
// search's lines and exit statuses, PATH, the picture and the command line's refusals.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "test_support.h"

namespace zonpel::testing {
namespace {

const std::string kImages[] = {"map12.img", "map98.img",    "map128.img",
                               "map2k.img", "map16.img.gz", "map32.img.gz"};

std::string Stem(const std::string& image) { return image.substr(0, image.find('.')); }

ProgramRun Zonpel(const std::string& image, std::vector<std::string> args,
                  std::vector<std::string> env = {}) {
  env.push_back("ZONPEL_DRIVE_A=" + FixturePath("map/" + image));
  ScratchDirectory cwd;
  return RunProgram(std::move(args), std::move(env), cwd.Path());
}

// The lines of text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Columns(const std::string& line) {
  std::vector<std::string> columns;
  std::istringstream in(line);
  for (std::string c; std::getline(in, c, '\t');) columns.push_back(c);
  return columns;
}

// The clusters of "N" or "N-M" (hex, or decimal when hex is false).
void AddClusters(const std::string& range, bool hex, std::set<uint32_t>& clusters) {
  size_t dash = range.find('-');
  uint32_t first = std::stoul(range.substr(0, dash), nullptr, hex ? 16 : 10);
  uint32_t last = dash == std::string::npos
                      ? first
                      : std::stoul(range.substr(dash + 1), nullptr, hex ? 16 : 10);
  for (uint32_t c = first; c <= last; ++c) clusters.insert(c);
}

// Whether two paths are the same, ASCII letters in either case.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

TEST(MapCommand, MapsEachVolumeAsItsGoldenFileSays) {
  for (const std::string& image : kImages) {
    SCOPED_TRACE(image);
    ProgramRun run = Zonpel(image, {"--map", "A:"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, ReadFileText(SourcePath("tests/golden/map/" + Stem(image) + ".map")));
  }
}

// Every file and directory that mshowfat lists has, by --map IMAGE PATH, exactly the
// clusters that mshowfat gives it.
TEST(MapCommand, OwnersAreTheClustersThatMshowfatGives) {
  for (const std::string& image : kImages) {
    std::istringstream record(ReadFileText(FixturePath("map/" + Stem(image) + ".clusters")));
    size_t files = 0;
    for (std::string line; std::getline(record, line);) {
      // "::/DOC_/SUB/A long file name.txt <5-10>": the listing puts a '_' after some words.
      size_t open = line.find(" <");
      ASSERT_NE(open, std::string::npos) << line;
      std::string path = line.substr(3, open - 3), fixed;
      std::istringstream words(path);
      for (std::string word; std::getline(words, word, '/');) {
        if (!word.empty() && word.back() == '_') word.pop_back();
        fixed += "/" + word;
      }
      std::set<uint32_t> expected, mapped;
      std::istringstream ranges(line.substr(open + 1));
      for (std::string r; ranges >> r;) AddClusters(r.substr(1, r.size() - 2), false, expected);
      SCOPED_TRACE(image + " " + fixed);
      ProgramRun run = Zonpel(image, {"--map", "A:", fixed});
      ASSERT_EQ(run.status, 0) << run.err;
      for (const std::string& l : Lines(run.out)) {
        std::vector<std::string> c = Columns(l);
        ASSERT_EQ(c.size(), 4u) << l;
        EXPECT_TRUE(c[1] == "file" || c[1] == "dir") << l;
        EXPECT_TRUE(SameText(c[3], fixed)) << l;
        AddClusters(c[2], true, mapped);
      }
      EXPECT_EQ(mapped, expected);
      ++files;
    }
    EXPECT_GE(files, 3u) << image;
  }
}

TEST(MapCommand, PathGivesOneFilesLinesInAnyCaseAndEitherSeparator) {
  const std::string frag = "0030-0032\tfile\tF-11\t/FRAG.TXT\n0035-0037\tfile\t14-16\t/FRAG.TXT\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--map", "A:", "/FRAG.TXT"}, frag},
      {{"--map", "a:", "\\frag.txt"}, frag},
      {{"--map", "A:", "frag.txt", "-B33"}, "0035-0037\tfile\t14-16\t/FRAG.TXT\n"},
      {{"--map", "A:", "/DOC/SUB/a long FILE name.txt"},
       "0026-002B\tfile\t5-A\t/DOC/SUB/A long file name.txt\n"},
      {{"--map", "A:", "/漢.txt"}, "002C-002C\tfile\tB\t/漢.TXT\n"},
      {{"--map", "A:", "/ｶﾅ.TXT"}, "002D-002D\tfile\tC\t/ｶﾅ.txt\n"},
      {{"--map", "A:", "/"}, "0003-0022\troot\t-\t/\n"},
      {{"--map", "A:", "-B3A", "-L3"},
       "003A-003A\tfile\t19\t/JIS.TXT\n003B-003C\tdeleted\t1A-1B\t/?ONE.TXT\n"},
      {{"--map", "A:", "-B3A", "-E3A"}, "003A-003A\tfile\t19\t/JIS.TXT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2]);
    ProgramRun run = Zonpel("map12.img", c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

TEST(MapCommand, FindsTextAsShiftJisJisOrBytesAcrossSectorBoundaries) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      // SPANNING starts 4 bytes before the end of SPAN.TXT's first sector.
      {{"SPANNING"}, 0, "0038:1FC\tascii\tfile\t/SPAN.TXT\n"},
      {{"SPANNING", "-0"}, 0, "0038:1FC\tascii\tfile\t/SPAN.TXT\n"},
      {{"HELLO MEMO", "-B25", "-L1"}, 0, "0025:000\tascii\tfile\t/DOC/MEMO.TXT\n"},
      {{"HELLO MEMO", "-B26"}, 1, ""},
      // 漢 is 8A BF, the short name of 漢.TXT in the root; ﾅ is C5, in ｶﾅ's.
      {{"漢"}, 0, "0003:040\tsjis\troot\t/\n"},
      {{"ﾅ", "-1"}, 0, "0003:081\tsjis\troot\t/\n"},
      // 漢字 as JIS X 0208 codes: 34 41 3B 7A, between the escapes.
      {{"漢字", "-2"}, 0, "003A:007\tjis\tfile\t/JIS.TXT\n"},
      // A text of ASCII alone is ascii under -2 too.
      {{"HELLO MEMO", "-2", "-B25", "-L1"}, 0, "0025:000\tascii\tfile\t/DOC/MEMO.TXT\n"},
      {{"--", "-absent-"}, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = {"--find", "A:"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramRun run = Zonpel("map12.img", args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

TEST(MapCommand, FindsOnAVolumeOfLargeSectorsAndOnADriveWithoutFat) {
  ProgramRun big = Zonpel("map2k.img", {"--find", "A:", "HELLO"});
  EXPECT_EQ(big.status, 0);
  EXPECT_EQ(big.out, "000C:000\tascii\tfile\t/BIG/MEMO.TXT\n");
  // Zeros and a text: no FAT volume, searched all the same, in sectors of 512 bytes.
  ScratchDirectory dir;
  std::vector<uint8_t> bytes(4096, 0);
  const std::string text = "NOT A VOLUME";
  std::copy(text.begin(), text.end(), bytes.begin() + 2046);
  WriteWholeFile(dir.File("plain.img"), bytes);
  ProgramRun plain = RunProgram({"--find", "A:", "VOLUME"},
                                {"ZONPEL_DRIVE_A=" + dir.File("plain.img")}, dir.Path());
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, "0004:004\tascii\t-\t-\n");
}

// A name is written as zonpel's own text: UTF-8 in a UTF-8 or C locale, Shift_JIS under the
// sjis console or a Shift_JIS locale, its bytes escaped in any other locale.
// damaged.d88 holds a CRC error in sector 3 and sector 5 is missing; it is shorter than
// its volume, which the map says and the search does not.
TEST(MapCommand, FindSkipsSectorsThatCannotBeReadAndSaysWhichOnly) {
  ScratchDirectory cwd;
  ProgramRun run = RunProgram({"--find", "A:", "HELLO"},
                              {"ZONPEL_DRIVE_A=" + FixturePath("damaged.d88")}, cwd.Path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "0013:020\tascii\troot\t/\n0021:000\tascii\tfile\t/HELLO.TXT\n");
  EXPECT_EQ(run.err,
            "zonpel: A: sectors 0003-0003 cannot be read; they are skipped\n"
            "zonpel: A: sectors 0005-0005 cannot be read; they are skipped\n");
}

TEST(MapCommand, WritesANameInTheEncodingOfZonpelsOwnText) {
  struct Case {
    std::vector<std::string> env;
    std::string name;
  };
  const Case cases[] = {
      {{"ZONPEL_CONSOLE=sjis"}, "\x8A\xBF"},                                    // 漢 in Shift_JIS
      {{"LC_ALL=xx_ZONPEL.SJIS"}, "\x8A\xBF"}, {{"LC_ALL=C"}, "\xE6\xBC\xA2"},  // 漢 in UTF-8
      {{"LC_ALL="}, "\xE6\xBC\xA2"},           {{"LC_ALL=xx_ZONPEL.ISO-8859-1"}, "\\xE6\\xBC\\xA2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env[0]);
    ProgramRun run = Zonpel("map12.img", {"--map", "A:", "/漢.TXT"}, c.env);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "002C-002C\tfile\tB\t/" + c.name + ".TXT\n");
  }
}

TEST(MapCommand, PictureShowsAFilesPiecesAndTheLegendCountsEachRole) {
  ProgramRun whole = Zonpel("map12.img", {"--map", "A:", "--picture"});
  EXPECT_EQ(whole.status, 0);
  std::vector<std::string> lines = Lines(whole.out);
  ASSERT_GE(lines.size(), 6u);
  // 256 sectors of one cluster each, 80 to a line.
  EXPECT_EQ(lines[0].substr(0, 64),
            "BFFRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRDD######################dddd.");
  EXPECT_NE(whole.out.find("# files                       22\n"), std::string::npos) << whole.out;
  EXPECT_NE(whole.out.find("d deleted                      4\n"), std::string::npos) << whole.out;
  EXPECT_NE(whole.out.find(". free                       193\n"), std::string::npos) << whole.out;

  ProgramRun frag = Zonpel("map12.img", {"--map", "A:", "/FRAG.TXT", "--picture"});
  EXPECT_EQ(frag.status, 0);
  EXPECT_EQ(Lines(frag.out)[0].substr(0, 64),
            "................................................###..###........");
}

TEST(MapCommand, RefusalsAndWrongCommandLinesExitAsGrepDoes) {
  struct Case {
    std::string image;
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {"map12.img",
       {"--map", "A:", "/DOC/NOPE.TXT"},
       1,
       "zonpel: A: /DOC/NOPE.TXT: no such file or directory on the drive\n"},
      {"map12.img", {"--map", "A:", "-X"}, 2, "zonpel: --map: unknown option -X"},
      {"map12.img", {"--find", "A:"}, 2, "zonpel: --find: a TEXT to look for is expected"},
      {"map12.img", {"--find", "A:", "ONE", "TWO"}, 2, "is a second"},
      {"map12.img",
       {"--find", "A:", "\xC3\xA9\x1B"},
       2,
       "zonpel: --find: \xC3\xA9\\x1B has characters that Shift_JIS cannot hold\n"},
      {"map12.img",
       {"--find", "A:", "\xEF\xBD\xB6", "-2"},
       2,
       "zonpel: --find: \xEF\xBD\xB6 has characters that JIS X 0208 cannot hold\n"},
      {"map12.img", {"--map"}, 2, "zonpel: --map: a drive is expected"},
      {"../sector4096.img",
       {"--map", "A:"},
       2,
       "zonpel: A: its sectors of 4096 bytes are larger than the 2048 bytes that zonpel can "
       "dump\n"},
      {"map12.img", {"--find", "B:", "X"}, 2, "zonpel: B: ZONPEL_DRIVE_B is not set\n"},
      {"map12.img", {"--map", "B:"}, 2, "zonpel: B: ZONPEL_DRIVE_B is not set\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    ProgramRun run = Zonpel(c.image, c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

TEST(MapCommand, RefusesADriveWithoutAFatVolumeWithTheDumpsReason) {
  ScratchDirectory dir;
  WriteWholeFile(dir.File("zero.img"), std::vector<uint8_t>(8192, 0));
  ProgramRun run =
      RunProgram({"--map", "A:"}, {"ZONPEL_DRIVE_A=" + dir.File("zero.img")}, dir.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("holds no valid FAT boot sector"), std::string::npos) << run.err;
}

TEST(MapCommand, AWriteErrorOnStandardOutputIsAFailure) {
  ProgramRun run =
      RunCommand({"/bin/sh", "-c", std::string(ZONPEL_BINARY) + " --map A: >/dev/full"},
                 {"LC_ALL=C", "ZONPEL_DRIVE_A=" + FixturePath("map/map12.img")}, "/", "", 20000);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("zonpel: standard output: cannot write: No space left on device"),
            std::string::npos)
      << run.err;
}

TEST(MapCommand, HelpShowsBothCommandsAndTheWayFromTheMapToADump) {
  ScratchDirectory dir;
  ProgramRun run = RunProgram({"--help"}, {}, dir.Path());
  EXPECT_EQ(run.status, 0);
  for (const char* text : {"       zonpel --map DRIVE [PATH] [--picture] [-Bhex] [-Ehex] [-Lhex]\n",
                           "       zonpel --find DRIVE TEXT [-Bhex] [-Ehex] [-Lhex] [-0|-1|-2]\n",
                           "a dump's -B reaches only sector FFFF", "zonpel --map A: /DOC/MEMO.TXT",
                           "zonpel A: -B26 -L6", "Exit status as grep's"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace zonpel::testing
