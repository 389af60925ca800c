// zonpel --list and zonpel --copy through the real program: the listing against what The
// Sleuth Kit's fls says of the same FAT volumes, the same lines from every container of a
// volume, the copy against what mcopy -s -m writes (bytes and times) and icat gives for a
// deleted file, and each bad input: names that could leave their directory, chains that go
// wrong, sectors that cannot be read, a full host disk, a file that is there, -F at the
// drive's image, and SIGINT in the middle.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"
#include "test_support.h"

namespace zonpel::testing {
namespace {

bool HaveTool(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

ProgramRun Tool(std::vector<std::string> args, const std::string& cwd = "/") {
  return RunCommand(std::move(args), {"TZ=UTC", "LC_ALL=C", "MTOOLS_SKIP_CHECK=1"}, cwd, "", 60000);
}

ProgramRun Zonpel(const std::string& image, std::vector<std::string> args, const std::string& cwd,
                  std::vector<std::string> env = {}) {
  env.push_back("ZONPEL_DRIVE_A=" + image);
  env.push_back("TZ=UTC");
  return RunProgram(std::move(args), std::move(env), cwd);
}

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

bool IsAscii(const std::string& text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

// The map's volumes as raw images in dir: the gzipped ones unpacked.
std::vector<std::string> RawVolumes(const ScratchDirectory& dir) {
  std::vector<std::string> images;
  for (const char* name : {"map12.img", "map98.img", "map128.img", "map2k.img"}) {
    images.push_back(FixturePath(std::string("map/") + name));
  }
  for (const char* name : {"map16.img", "map32.img"}) {
    ProgramRun unpacked =
        Tool({"/bin/gzip", "-dc", FixturePath(std::string("map/") + name + ".gz")});
    EXPECT_EQ(unpacked.status, 0);
    WriteFileText(dir.File(name), unpacked.out);
    images.push_back(dir.File(name));
  }
  return images;
}

// Every file, directory and deleted entry that fls lists, with an ASCII name, is a line of
// --list -a with the same path, size and time of last write; and no line is more.
TEST(ListCommand, EntriesAreWhatFlsSays) {
  if (!HaveTool("/usr/bin/fls")) GTEST_SKIP() << "fls (sleuthkit) is not installed";
  ScratchDirectory dir;
  for (const std::string& image : RawVolumes(dir)) {
    SCOPED_TRACE(image);
    ProgramRun fls = Tool({"/usr/bin/fls", "-r", "-p", "-l", image});
    if (fls.status != 0) continue;  // sectors of 128 bytes, which fls does not read
    ProgramRun list = Zonpel(image, {"--list", "A:", "-a"}, dir.Path());
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.err, "");
    // By path; a deleted entry by the path without its lost first character.
    std::map<std::string, std::vector<std::string>> listed;
    size_t entries = 0;
    for (const std::string& line : Lines(list.out)) {
      std::vector<std::string> c = Columns(line);
      ASSERT_EQ(c.size(), 6u) << line;
      if (c[0] == "label") continue;
      ++entries;
      std::string path = c[5];
      if (c[0] == "deleted") path.erase(path.rfind('/') + 1, 1);
      listed[c[0] + path] = c;
    }
    size_t seen = 0;
    for (const std::string& line : Lines(fls.out)) {
      // "r/r * 19:\tGONE.TXT\t1995-07-14 12:34:56 (UTC)\t...\t2048\t0\t0"
      std::vector<std::string> c = Columns(line);
      ASSERT_GE(c.size(), 8u) << line;
      const bool file = c[0].rfind("r/r", 0) == 0, directory = c[0].rfind("d/d", 0) == 0;
      if ((!file && !directory) || c[1].find("(Volume Label Entry)") != std::string::npos) {
        continue;
      }
      ++seen;
      const bool deleted = c[0].find('*') != std::string::npos;
      std::string path = "/" + c[1];
      if (!IsAscii(path) || path.find('^') != std::string::npos) continue;  // no Shift_JIS there
      if (deleted) path.erase(path.rfind('/') + 1, 1);
      auto it = listed.find((deleted ? "deleted" : file ? "file" : "dir") + path);
      ASSERT_NE(it, listed.end()) << line;
      const std::vector<std::string>& z = it->second;
      if (file) {
        EXPECT_EQ(z[1], c[6]) << line;
      }
      EXPECT_EQ(z[2] + " (UTC)", c[2]) << line;
      EXPECT_EQ(z[3].find('D') != std::string::npos, directory) << line;
    }
    EXPECT_EQ(entries, seen);
    EXPECT_GE(seen, 3u);
  }
}

bool SameLetters(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Every entry that mdir -/ -a lists (but . and ..) is a line of --list with the same size,
// day and minute; one line for each, no more.
TEST(ListCommand, EntriesAreWhatMdirSays) {
  if (!HaveTool("/usr/bin/mdir")) GTEST_SKIP() << "mdir (mtools) is not installed";
  ScratchDirectory dir;
  for (const std::string& image : RawVolumes(dir)) {
    SCOPED_TRACE(image);
    ProgramRun mdir = Tool({"/usr/bin/mdir", "-/", "-a", "-i", image, "::/"});
    ASSERT_EQ(mdir.status, 0) << mdir.err;
    ProgramRun list = Zonpel(image, {"--list", "A:"}, dir.Path());
    ASSERT_EQ(list.status, 0) << list.err;
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : Lines(list.out)) {
      std::vector<std::string> c = Columns(line);
      if (c.size() == 6 && c[0] != "label") rows.push_back(c);
    }
    std::string at;  // the directory being listed, "" for the root
    size_t entries = 0, checked = 0;
    for (const std::string& line : Lines(mdir.out)) {
      // "Directory for ::/DOC", then "MEMO     TXT        12 1995-07-14  12:34  MEMO.TXT"
      if (line.rfind("Directory for ::", 0) == 0) {
        at = line.substr(16);
        if (at == "/") at.clear();
        continue;
      }
      if (line.size() < 40 || line[0] == ' ' || line.compare(0, 2, ". ") == 0 ||
          line.compare(0, 3, ".. ") == 0) {
        continue;
      }
      ++entries;
      std::istringstream fields(line.substr(12));
      std::string size, day, minute;
      fields >> size >> day >> minute;
      std::string name = line.size() > 42 ? line.substr(42) : "";
      if (name.empty()) {
        std::string base = line.substr(0, 8), ext = line.substr(9, 3);
        base.erase(base.find_last_not_of(' ') + 1);
        ext.erase(ext.find_last_not_of(' ') + 1);
        name = ext.empty() ? base : base + "." + ext;
      }
      const std::string path = at + "/" + name;
      // In the C locale mdir shows a Shift_JIS name with '_' and '+' for its characters.
      if (!IsAscii(path) || path.find_first_of("_+") != std::string::npos) continue;
      bool found = false;
      for (const auto& c : rows) {
        if (!SameLetters(c[5], path)) continue;
        found = true;
        EXPECT_EQ(c[1], size == "<DIR>" ? "-" : size) << line;
        EXPECT_EQ(c[2].substr(0, 16), day + " " + minute) << line;
      }
      EXPECT_TRUE(found) << line;
      ++checked;
    }
    EXPECT_EQ(entries, rows.size());
    EXPECT_GE(checked, 3u);
  }
}

void FilesUnder(const std::string& root, const std::string& at,
                std::map<std::string, struct stat>& out);

// raw as a D88 of 8 sectors a track, each track's sectors stored in reverse order.
std::vector<uint8_t> AsD88(const std::vector<uint8_t>& raw, uint32_t sectorSize) {
  constexpr size_t kHeader = 0x2B0, kSpt = 8;
  const size_t tracks = raw.size() / (sectorSize * kSpt);
  std::vector<uint8_t> d88(kHeader, 0);
  const uint8_t n = static_cast<uint8_t>(sectorSize == 128    ? 0
                                         : sectorSize == 256  ? 1
                                         : sectorSize == 512  ? 2
                                         : sectorSize == 1024 ? 3
                                                              : 4);
  for (size_t t = 0; t < tracks; ++t) {
    Put32(d88, 0x20 + 4 * t, static_cast<uint32_t>(d88.size()));
    for (size_t k = kSpt; k-- > 0;) {
      const uint8_t id[16] = {static_cast<uint8_t>(t / 2),
                              static_cast<uint8_t>(t % 2),
                              static_cast<uint8_t>(k + 1),
                              n,
                              kSpt,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              static_cast<uint8_t>(sectorSize),
                              static_cast<uint8_t>(sectorSize >> 8)};
      d88.insert(d88.end(), id, id + 16);
      const size_t at = (t * kSpt + k) * sectorSize;
      d88.insert(d88.end(), raw.begin() + static_cast<long>(at),
                 raw.begin() + static_cast<long>(at + sectorSize));
    }
  }
  Put32(d88, 0x1C, static_cast<uint32_t>(d88.size()));
  return d88;
}

// fat (1024-byte sectors) as partition 1 of a PC-98 table on an NHD hard disk of one head and
// 8 sectors a track: cylinder 0 holds an IPL of zeros and the table, the partition the rest.
std::vector<uint8_t> AsNhd(const std::vector<uint8_t>& fat) {
  constexpr uint32_t kSize = 1024, kSpt = 8;
  const uint32_t cylinders = 1 + static_cast<uint32_t>(fat.size() / (kSize * kSpt));
  std::vector<uint8_t> nhd(512, 0);
  const char mark[] = "T98HDDIMAGE.R0";
  std::copy(mark, mark + sizeof mark, nhd.begin());
  Put32(nhd, 0x110, 512);
  Put32(nhd, 0x114, cylinders);
  Put16(nhd, 0x118, 1);
  Put16(nhd, 0x11A, kSpt);
  Put16(nhd, 0x11C, kSize);
  std::vector<uint8_t> disk(kSize * kSpt, 0);
  uint8_t* entry = disk.data() + kSize;  // disk sector 1
  entry[0] = 0xA0;                       // bootable, MS-DOS
  entry[1] = 0xA1;                       // FAT
  entry[10] = 1;                         // from cylinder 1, sector 0, head 0
  entry[12] = kSpt - 1;                  // to the last sector of the last cylinder
  entry[14] = static_cast<uint8_t>(cylinders - 1);
  entry[15] = static_cast<uint8_t>((cylinders - 1) >> 8);
  std::copy(fat.begin(), fat.end(), std::back_inserter(disk));
  nhd.insert(nhd.end(), disk.begin(), disk.end());
  return nhd;
}

// The map's volumes (directories, long and Shift_JIS names, deleted and fragmented files,
// sectors of 128 to 2048 bytes) as a D88, zipped, and in a PC-98 partition of an NHD, list
// as their raw images.
TEST(ListCommand, TheMapsVolumesInAD88AndAZipListAsRaw) {
  const struct {
    const char* image;
    uint32_t sectorSize;
  } cases[] = {{"map12.img", 512}, {"map98.img", 1024}, {"map2k.img", 2048}, {"map128.img", 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    ScratchDirectory dir;
    const std::string raw = FixturePath(std::string("map/") + c.image);
    WriteWholeFile(dir.File("disk.d88"), AsD88(ReadWholeFile(raw), c.sectorSize));
    ProgramRun expected = Zonpel(raw, {"--list", "A:", "-a"}, dir.Path());
    ASSERT_EQ(expected.status, 0);
    ProgramRun d88 = Zonpel(dir.File("disk.d88"), {"--list", "A:", "-a"}, dir.Path());
    EXPECT_EQ(d88.status, 0) << d88.err;
    EXPECT_EQ(d88.out, expected.out);
    if (c.sectorSize == 1024) {
      WriteWholeFile(dir.File("disk.nhd"), AsNhd(ReadWholeFile(raw)));
      ProgramRun nhd = Zonpel(dir.File("disk.nhd"), {"--list", "A:", "-a"}, dir.Path());
      EXPECT_EQ(nhd.status, 0) << nhd.err;
      EXPECT_EQ(nhd.out, expected.out);
    }
    if (!HaveTool("/usr/bin/zip")) continue;
    ASSERT_EQ(Tool({"/usr/bin/zip", "-q", "-j", dir.File("disk.zip"), dir.File("disk.d88")}).status,
              0);
    ProgramRun zipped = Zonpel(dir.File("disk.zip"), {"--list", "A:", "-a"}, dir.Path());
    EXPECT_EQ(zipped.status, 0) << zipped.err;
    EXPECT_EQ(zipped.out, expected.out);
    // And the files copied off it are the raw image's.
    ProgramRun a = Zonpel(raw, {"--copy", "A:", "/", "-Fraw", "-a"}, dir.Path());
    ProgramRun b = Zonpel(dir.File("disk.zip"), {"--copy", "A:", "/", "-Fzip", "-a"}, dir.Path());
    EXPECT_EQ(a.status, b.status);
    std::map<std::string, struct stat> ra, zb;
    FilesUnder(dir.File("raw"), "", ra);
    FilesUnder(dir.File("zip"), "", zb);
    EXPECT_EQ(ra.size(), zb.size());
    for (const auto& [path, st] : ra) {
      if (S_ISDIR(st.st_mode)) continue;
      EXPECT_TRUE(ReadWholeFile(dir.File("raw") + path) == ReadWholeFile(dir.File("zip") + path))
          << path;
      EXPECT_EQ(zb[path].st_mtime, st.st_mtime) << path;
    }
  }
}

// The same volume in every container gives the same lines as its raw image.
TEST(ListCommand, EveryContainerListsAsItsRawImage) {
  const struct {
    const char* image;
    const char* raw;
    const char* setting;  // nullptr: none
  } cases[] = {
      {"floppy144.d88", "floppy144.img", nullptr},
      {"floppy144.fdi", "floppy144.img", nullptr},
      {"archives/floppy144.d88.zip", "floppy144.img", nullptr},
      {"archives/floppy144.img.gz", "floppy144.img", nullptr},
      {"pc98_2hd.d88", "pc98_2hd.img", nullptr},
      {"pc98_2hd.nfd", "pc98_2hd.img", nullptr},
      {"pc98_2hd_r1.nfd", "pc98_2hd.img", nullptr},
      {"pc98_2hd.dim", "pc98_2hd.img", nullptr},
      {"pc98_hd.nhd", "pc98_hd_fat.img", nullptr},
      {"pc98_hd.hdi", "pc98_hd_fat.img", nullptr},
      {"pc98_hd.thd", "pc98_hd_fat.img", "ZONPEL_PARTITION_A=2"},
      {"set5.d88", "setdisk3.img", "ZONPEL_DISK_A=3"},
      {"archives/set2.d88.zip", "setdisk2.img", "ZONPEL_DISK_A=2"},
  };
  ScratchDirectory dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    std::vector<std::string> env;
    if (c.setting != nullptr) env.push_back(c.setting);
    ProgramRun raw = Zonpel(FixturePath(c.raw), {"--list", "A:", "-a"}, dir.Path());
    ProgramRun image = Zonpel(FixturePath(c.image), {"--list", "A:", "-a"}, dir.Path(), env);
    EXPECT_EQ(raw.status, 0);
    EXPECT_EQ(image.status, 0) << image.err;
    EXPECT_FALSE(raw.out.empty());
    EXPECT_EQ(image.out, raw.out);
  }
}

TEST(ListCommand, PathAndRefusals) {
  ScratchDirectory dir;
  const std::string map12 = FixturePath("map/map12.img");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"--list", "A:", "/doc/sub"},
       0,
       "file\t3000\t1995-07-14 12:34:56\t-----A\t0026-002B\t/DOC/SUB/A long file name.txt\n",
       ""},
      {{"--list", "A:", "\\FRAG.TXT"},
       0,
       "file\t3072\t1995-07-14 12:34:56\t-----A\t0030-0032+\t/FRAG.TXT\n",
       ""},
      {{"--list", "A:", "/?ONE.TXT"},
       0,
       "deleted\t2048\t1995-07-14 12:34:56\t-----A\t003B-003E\t/?ONE.TXT\n",
       ""},
      {{"--list", "A:", "/NONE"},
       1,
       "",
       "zonpel: A: /NONE: no such file or directory on the drive\n"},
      {{"--list", "A:", "/A", "/B"},
       2,
       "",
       "zonpel: --list: one PATH is expected, and /B is a second; see zonpel --help\n"},
      {{"--list", "A:", "-x"},
       2,
       "",
       "zonpel: --list: unknown option -x (-a are its options); see zonpel --help\n"},
      // A word of the command line reaches the terminal escaped.
      {{"--list", "A:", "/A", "/\x1B[2J\xE2\x80\xAE"},
       2,
       "",
       "zonpel: --list: one PATH is expected, and /\\x1B[2J\\xE2\\x80\\xAE is a second; see zonpel "
       "--help\n"},
      // The drive after the PATH: a hint, as the map gives it.
      {{"--copy", "/ONE.TXT", "A:"},
       2,
       "",
       "zonpel: --copy: /ONE.TXT is not a drive; the drive comes before the PATH, as in zonpel "
       "--copy A: /ONE.TXT; see zonpel --help\n"
       "zonpel: no drive: no such drive: the drives are A: to Z:\n"},
      {{"--list", "/DOC", "A:"},
       2,
       "",
       "zonpel: --list: /DOC is not a drive; the drive comes before the PATH, as in zonpel "
       "--list A: /DOC; see zonpel --help\n"
       "zonpel: no drive: no such drive: the drives are A: to Z:\n"},
      {{"--copy", "A:", "/", "-x"},
       2,
       "",
       "zonpel: --copy: unknown option -x (-F or -a are its options); see zonpel --help\n"},
      {{"--list", "A:", "-\x1B[2J"},
       2,
       "",
       "zonpel: --list: unknown option -\\x1B[2J (-a are its options); see zonpel --help\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    ProgramRun run = Zonpel(map12, c.args, dir.Path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
  // A drive with no FAT volume is refused as the map refuses it.
  ProgramRun none = Zonpel(FixturePath("notfat.bin"), {"--list", "A:"}, dir.Path());
  ProgramRun map = Zonpel(FixturePath("notfat.bin"), {"--map", "A:"}, dir.Path());
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, map.err);
}

// One entry that two PATHs name is copied once; a file inside a directory that is copied
// too goes beside it, as its own PATH asks.
TEST(CopyCommand, AnEntryNamedTwiceIsCopiedOnce) {
  ScratchDirectory dir;
  ProgramRun run =
      Zonpel(FixturePath("map/map12.img"),
             {"--copy", "A:", "/ONE.TXT", "\\one.txt", "/DOC", "/doc/", "-Fout"}, dir.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::map<std::string, struct stat> written;
  FilesUnder(dir.File("out"), "", written);
  std::vector<std::string> names;
  for (const auto& [path, st] : written) names.push_back(path);
  EXPECT_EQ(names, (std::vector<std::string>{"/DOC", "/DOC/MEMO.TXT", "/DOC/SUB",
                                             "/DOC/SUB/A long file name.txt", "/ONE.TXT"}));
}

// "-F out" with a blank: the folder was meant, and the copy is refused before anything is
// written, rather than copying the disk into the current folder; -F alone at the end is it.
TEST(CopyCommand, TheFolderGoesRightAfterF) {
  const std::string map12 = FixturePath("map/map12.img");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--copy", "A:", "/", "-F", "out"},
       "zonpel: --copy: -F takes the folder right after it, as in -Fout (-F. for the current "
       "folder); see zonpel --help\n"},
      {{"--copy", "A:", "-F", "/ONE.TXT"},
       "zonpel: --copy: -F takes the folder right after it, as in -F/ONE.TXT (-F. for the "
       "current folder); see zonpel --help\n"},
      {{"--copy", "A:", "/ONE.TXT", "-F", "-"},
       "zonpel: --copy: -F takes the folder right after it, as in -F- (-F. for the current "
       "folder); see zonpel --help\n"},
      {{"--copy", "A:", "/", "-F", "\x1B]0;x\x07"},
       "zonpel: --copy: -F takes the folder right after it, as in -F\\x1B]0;x\\x07 (-F. for "
       "the current folder); see zonpel --help\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    ScratchDirectory dir;
    ProgramRun run = Zonpel(map12, c.args, dir.Path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    std::map<std::string, struct stat> written;
    FilesUnder(dir.Path(), "", written);
    EXPECT_TRUE(written.empty());
  }
  ScratchDirectory dir;
  ProgramRun alone = Zonpel(map12, {"--copy", "A:", "/ONE.TXT", "-F"}, dir.Path());
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(ReadFileText(dir.File("ONE.TXT")).size(), 1024u);
}

// A -F folder from the command line, or a host path, is shown with its controls escaped: a
// name that is a terminal's escape sequence cannot reach the terminal as one.
TEST(CopyCommand, TheFolderAndHostPathsAreEscapedInTheirLines) {
  const std::string map12 = FixturePath("map/map12.img");
  ScratchDirectory dir;
  const std::string name = "x\x1B]0;t\x07";
  std::FILE* f = std::fopen(dir.File(name).c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ProgramRun file = Zonpel(map12, {"--copy", "A:", "/ONE.TXT", "-F" + name}, dir.Path());
  EXPECT_EQ(file.status, 2);
  EXPECT_EQ(file.err, "zonpel: --copy: -Fx\\x1B]0;t\\x07: not a directory\n");
  // A folder of that name, in which the directory /DOC would go is a link.
  const std::string folder = "d\x1B";
  ASSERT_EQ(mkdir(dir.File(folder).c_str(), 0755), 0);
  ASSERT_EQ(symlink(dir.Path().c_str(), dir.File(folder + "/DOC").c_str()), 0);
  ProgramRun link = Zonpel(map12, {"--copy", "A:", "/DOC", "-F" + folder}, dir.Path());
  EXPECT_EQ(link.status, 1);
  EXPECT_NE(link.err.find("zonpel: A: /DOC: d\\x1B/DOC is a link to a directory"),
            std::string::npos)
      << link.err;
}

// In a Japanese locale every word of the hints is Japanese, the place of the drive too.
TEST(CopyCommand, AHintIsJapaneseInAJapaneseLocale) {
  ScratchDirectory dir;
  ProgramRun run = Zonpel(FixturePath("map/map12.img"), {"--copy", "/ONE.TXT", "A:"}, dir.Path(),
                          {"LC_ALL=ja_JP.UTF-8"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.find("no drive"), std::string::npos) << run.err;
  // ドライブなし: そのドライブはありません
  EXPECT_NE(run.err.find("zonpel: \xE3\x83\x89\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\x96\xE3\x81"
                         "\xAA\xE3\x81\x97: \xE3\x81\x9D\xE3\x81\xAE"),
            std::string::npos)
      << run.err;
}

// The regular files under root, by their path from it.
void FilesUnder(const std::string& root, const std::string& at,
                std::map<std::string, struct stat>& out) {
  DIR* d = opendir((root + at).c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (lstat((root + at + "/" + name).c_str(), &st) != 0) continue;
    out[at + "/" + name] = st;
    if (S_ISDIR(st.st_mode)) FilesUnder(root, at + "/" + name, out);
  }
  closedir(d);
}

// What --copy writes is what mcopy -s -m writes: the same files, bytes and times.
TEST(CopyCommand, FilesAndTimesAreWhatMcopyWrites) {
  if (!HaveTool("/usr/bin/mcopy")) GTEST_SKIP() << "mcopy (mtools) is not installed";
  ScratchDirectory dir;
  for (const std::string& image : RawVolumes(dir)) {
    SCOPED_TRACE(image);
    ScratchDirectory work;
    ASSERT_EQ(mkdir(work.File("m").c_str(), 0755), 0);
    ProgramRun mcopy = Tool({"/usr/bin/mcopy", "-s", "-m", "-i", image, "::/", work.File("m")});
    ASSERT_EQ(mcopy.status, 0) << mcopy.err;
    ProgramRun copy = Zonpel(image, {"--copy", "A:", "/", "-Fz"}, work.Path());
    EXPECT_EQ(copy.status, 0) << copy.err;
    EXPECT_EQ(copy.out, "");
    std::map<std::string, struct stat> theirs, ours;
    FilesUnder(work.File("m"), "", theirs);
    FilesUnder(work.File("z"), "", ours);
    size_t compared = 0;
    for (const auto& [path, st] : ours) {
      if (!IsAscii(path)) continue;  // mcopy writes Shift_JIS names otherwise
      SCOPED_TRACE(path);
      auto it = theirs.find(path);
      ASSERT_NE(it, theirs.end());
      EXPECT_EQ(S_ISDIR(it->second.st_mode), S_ISDIR(st.st_mode));
      EXPECT_EQ(it->second.st_mtime, st.st_mtime);
      if (S_ISDIR(st.st_mode)) continue;
      EXPECT_EQ(ReadWholeFile(work.File("z") + path), ReadWholeFile(work.File("m") + path));
      ++compared;
    }
    EXPECT_EQ(ours.size(), theirs.size());
    EXPECT_GE(compared, 2u);
  }
}

// A deleted file whose clusters are all free comes back as icat gives it; its lost first
// character is '_'.
TEST(CopyCommand, DeletedFilesAreWhatIcatGives) {
  if (!HaveTool("/usr/bin/icat") || !HaveTool("/usr/bin/fls")) GTEST_SKIP() << "no sleuthkit";
  ScratchDirectory dir;
  for (const std::string& image : RawVolumes(dir)) {
    ProgramRun fls = Tool({"/usr/bin/fls", "-r", "-p", "-d", image});
    for (const std::string& line : Lines(fls.out)) {
      // "r/r * 19:\tGONE.TXT"
      if (line.rfind("r/r * ", 0) != 0) continue;
      const std::string inode = line.substr(6, line.find(':') - 6);
      std::string path = "/" + line.substr(line.find('\t') + 1);
      const size_t slash = path.rfind('/');
      path[slash + 1] = '?';
      SCOPED_TRACE(image + " " + path);
      ProgramRun listed = Zonpel(image, {"--list", "A:", path}, dir.Path());
      ASSERT_EQ(listed.status, 0);
      if (Columns(listed.out)[4] == "-") continue;  // no guess that holds: not recovered
      ProgramRun icat = Tool({"/usr/bin/icat", image, inode});
      ProgramRun copy = Zonpel(image, {"--copy", "A:", path, "-F-"}, dir.Path());
      EXPECT_EQ(copy.status, 0) << copy.err;
      EXPECT_TRUE(copy.out == icat.out);
      ScratchDirectory out;
      ProgramRun file = Zonpel(image, {"--copy", "A:", path, "-a"}, out.Path());
      EXPECT_EQ(file.status, 0) << file.err;
      std::string name = path.substr(slash + 1);
      name[0] = '_';
      EXPECT_EQ(ReadFileText(out.File(name)), icat.out);
    }
  }
}

// Changes the image's bytes where what is there equals from.
bool Patch(std::vector<uint8_t>& bytes, const std::string& from, const std::string& to) {
  const std::string text(bytes.begin(), bytes.end());
  size_t at = text.find(from);
  if (at == std::string::npos) return false;
  for (size_t i = 0; i < to.size(); ++i) bytes[at + i] = static_cast<uint8_t>(to[i]);
  return true;
}

// Names on the disk that would leave the directory, or are no names, are written with '_',
// and standard error says so; nothing is written outside the folder.
TEST(CopyCommand, NamesThatCouldLeaveTheDirectoryAreMadeSafe) {
  std::vector<uint8_t> image = ReadWholeFile(FixturePath("map/map12.img"));
  ASSERT_FALSE(image.empty());
  // Short names: "O/E.TXT", "\x01HREE.TXT"; the long name "A long file name.txt" as
  // "A/../x" (UTF-16: the checksum of the short name still holds).
  ASSERT_TRUE(Patch(image, "ONE     TXT", "O/E     TXT"));
  ASSERT_TRUE(Patch(image, "THREE   TXT", "\x01HREE   TXT"));
  ASSERT_TRUE(Patch(image, std::string("A\0 \0l\0o\0n\0", 10), std::string("/\0.\0.\0/\0x\0", 10)));
  ScratchDirectory dir;
  ASSERT_EQ(mkdir(dir.File("out").c_str(), 0755), 0);
  WriteWholeFile(dir.File("bad.img"), image);
  ProgramRun copy = Zonpel(dir.File("bad.img"), {"--copy", "A:", "/", "-Fout"}, dir.Path());
  EXPECT_EQ(copy.status, 0) << copy.err;
  EXPECT_EQ(ReadFileText(dir.File("out/O_E.TXT")).size(), 1024u);
  EXPECT_EQ(ReadFileText(dir.File("out/_HREE.TXT")).size(), 1024u);
  EXPECT_EQ(ReadFileText(dir.File("out/DOC/SUB/_.._xg file name.txt")).size(), 3000u);
  EXPECT_NE(copy.err.find("zonpel: A: /O\\x2FE.TXT: written as O_E.TXT (its name holds what the "
                          "host's names may not)\n"),
            std::string::npos)
      << copy.err;
  EXPECT_NE(copy.err.find("zonpel: A: /\\x01HREE.TXT: written as _HREE.TXT"), std::string::npos)
      << copy.err;
  EXPECT_NE(copy.err.find("; 3 renamed\n"), std::string::npos) << copy.err;
  std::map<std::string, struct stat> all;
  FilesUnder(dir.Path(), "", all);
  for (const auto& [path, st] : all) {
    EXPECT_TRUE(path == "/bad.img" || path.rfind("/out", 0) == 0) << path;
  }
}

// Sets FAT12 entry cluster of the first FAT (and the second) to value.
void SetFat12(std::vector<uint8_t>& image, uint32_t cluster, uint32_t value) {
  for (size_t fat : {size_t{512}, size_t{512} * (1 + image[0x16])}) {
    uint8_t* p = image.data() + fat + cluster * 3 / 2;
    uint16_t pair = static_cast<uint16_t>(p[0] | p[1] << 8);
    pair = cluster & 1 ? static_cast<uint16_t>((pair & 0x000F) | value << 4)
                       : static_cast<uint16_t>((pair & 0xF000) | value);
    p[0] = static_cast<uint8_t>(pair);
    p[1] = static_cast<uint8_t>(pair >> 8);
  }
}

// A chain that goes wrong gives what it can: the bytes up to there, zeros after them, the
// offsets named and status 1.
TEST(CopyCommand, ChainsThatGoWrongAreFilledWithZeros) {
  // FRAG.TXT (3072 bytes) lies in clusters F-11 and 14-16 of map12.img (one sector each).
  const struct {
    const char* what;
    uint32_t cluster, value;
    std::string line;
  } cases[] = {
      {"a bad cluster", 0x10, 0xFF7,
       "/FRAG.TXT: bytes 512-3071 lie past the end of its chain; they are written as zeros"},
      {"a loop", 0x10, 0x0F,
       "/FRAG.TXT: bytes 1024-3071 lie past the end of its chain; they are written as zeros"},
      {"out of the data area", 0x10, 0xFF0,
       "/FRAG.TXT: bytes 1024-3071 lie past the end of its chain; they are written as zeros"},
  };
  const std::vector<uint8_t> whole = ReadWholeFile(FixturePath("map/map12.img"));
  ASSERT_FALSE(whole.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> image = whole;
    SetFat12(image, c.cluster, c.value);
    ScratchDirectory dir;
    WriteWholeFile(dir.File("broken.img"), image);
    ProgramRun copy = Zonpel(dir.File("broken.img"), {"--copy", "A:", "/FRAG.TXT"}, dir.Path());
    EXPECT_EQ(copy.status, 1);
    EXPECT_NE(copy.err.find("zonpel: A: " + c.line + "\n"), std::string::npos) << copy.err;
    EXPECT_NE(
        copy.err.find("zonpel: A: copied 1 files (3072 bytes); 1 with bytes written as zeros\n"),
        std::string::npos)
        << copy.err;
    // The listing meets the same fault, and says so with status 1.
    ProgramRun list = Zonpel(dir.File("broken.img"), {"--list", "A:"}, dir.Path());
    EXPECT_EQ(list.status, 1);
    EXPECT_NE(list.err.find("zonpel: A: /FRAG.TXT: its chain "), std::string::npos) << list.err;
    EXPECT_NE(list.out.find("\t/FRAG.TXT\n"), std::string::npos);
    const std::string got = ReadFileText(dir.File("FRAG.TXT"));
    ASSERT_EQ(got.size(), 3072u);
    const size_t good = c.value == 0xFF7 ? 512 : 1024;
    EXPECT_EQ(got.substr(0, good), std::string(good, 'F'));
    EXPECT_EQ(got.substr(good), std::string(3072 - good, '\0'));
  }
}

// A sector that a D88 stores with a CRC error, and sectors past the image's end, are zeros
// in the file, named with the file's offsets; the status is 1.
TEST(CopyCommand, SectorsThatCannotBeReadAreZerosNamedWithTheirOffsets) {
  std::vector<uint8_t> d88 = ReadWholeFile(FixturePath("floppy144.d88"));
  ASSERT_FALSE(d88.empty());
  // LONG.TXT starts at logical sector 34: track 1 (18 sectors a track), R 17.
  size_t at = d88[0x24] | d88[0x25] << 8 | d88[0x26] << 16 | size_t{d88[0x27]} << 24;
  for (int k = 0; k < 18; ++k) {
    const size_t size = d88[at + 0x0E] | d88[at + 0x0F] << 8;
    if (d88[at + 2] == 17) d88[at + 8] = 0xB0;
    at += 16 + size;
  }
  ScratchDirectory dir;
  WriteWholeFile(dir.File("crc.d88"), d88);
  ProgramRun copy = Zonpel(dir.File("crc.d88"), {"--copy", "A:", "/LONG.TXT"}, dir.Path());
  EXPECT_EQ(copy.status, 1);
  EXPECT_NE(copy.err.find("zonpel: A: /LONG.TXT: bytes 0-511 (sector 0022) cannot be read; they "
                          "are written as zeros\n"),
            std::string::npos)
      << copy.err;
  const std::string got = ReadFileText(dir.File("LONG.TXT"));
  const std::string raw =
      Zonpel(FixturePath("floppy144.img"), {"--copy", "A:", "/LONG.TXT", "-F-"}, dir.Path()).out;
  ASSERT_EQ(got.size(), raw.size());
  EXPECT_EQ(got.substr(0, 512), std::string(512, '\0'));
  EXPECT_EQ(got.substr(512), raw.substr(512));

  // damaged.d88 holds the first two tracks only: LONG.TXT runs past its end.
  ScratchDirectory cut;
  ProgramRun past = Zonpel(FixturePath("damaged.d88"), {"--copy", "A:", "/LONG.TXT"}, cut.Path());
  EXPECT_EQ(past.status, 1);
  EXPECT_EQ(past.err,
            "zonpel: A: /: the volume's B40 sectors run past the drive's end at 24\n"
            "zonpel: A: /LONG.TXT: its chain leaves the data area after cluster 4 with 5\n"
            "zonpel: A: /LONG.TXT: bytes 1024-3399 lie past the end of its chain; they are "
            "written as zeros\n"
            "zonpel: A: copied 1 files (3400 bytes); 1 with bytes written as zeros\n");
  EXPECT_EQ(ReadFileText(cut.File("LONG.TXT")).substr(0, 1024), raw.substr(0, 1024));
}

// A deleted directory is listed, but nothing of it is copied.
TEST(CopyCommand, ADeletedDirectoryIsListedButNotCopied) {
  std::vector<uint8_t> image = ReadWholeFile(FixturePath("map/map12.img"));
  ASSERT_TRUE(Patch(image, "DOC        \x10", "\xE5OC        \x10"));
  ScratchDirectory dir;
  WriteWholeFile(dir.File("gone.img"), image);
  ProgramRun list = Zonpel(dir.File("gone.img"), {"--list", "A:", "/?OC"}, dir.Path());
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, "deleted\t-\t2027-01-01 18:14:54\t----D-\t-\t/?OC\n");
  for (const char* folder : {"-Fout", "-F-"}) {
    SCOPED_TRACE(folder);
    ProgramRun copy = Zonpel(dir.File("gone.img"), {"--copy", "A:", "/?OC", folder}, dir.Path());
    EXPECT_NE(copy.status, 0);
    EXPECT_EQ(copy.out, "");
    EXPECT_NE(copy.err.find("/?OC: a "), std::string::npos) << copy.err;
  }
  ProgramRun all = Zonpel(dir.File("gone.img"), {"--copy", "A:", "/", "-Fall", "-a"}, dir.Path());
  EXPECT_EQ(all.status, 1);
  EXPECT_NE(all.err.find("zonpel: A: /?OC: a deleted directory, which is not recovered\n"),
            std::string::npos)
      << all.err;
  std::map<std::string, struct stat> out, written;
  FilesUnder(dir.File("out"), "", out);
  FilesUnder(dir.File("all"), "", written);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(written.count("/_OC"), 0u);
  EXPECT_EQ(written.count("/ONE.TXT"), 1u);
}

// An existing host file is never touched: that entry is skipped with the reason, the rest
// is copied, and the summary counts it.
TEST(CopyCommand, AFileThatIsThereIsNeverTouched) {
  ScratchDirectory dir;
  const std::string map12 = FixturePath("map/map12.img");
  WriteFileText(dir.File("ONE.TXT"), "mine\n");
  ProgramRun copy = Zonpel(map12, {"--copy", "A:", "/ONE.TXT", "/THREE.TXT"}, dir.Path());
  EXPECT_EQ(copy.status, 1);
  EXPECT_EQ(copy.err,
            "zonpel: A: /ONE.TXT: a file of that name is there already, and is left as it is\n"
            "zonpel: A: copied 1 files (1024 bytes); 1 skipped\n");
  EXPECT_EQ(ReadFileText(dir.File("ONE.TXT")), "mine\n");
  EXPECT_EQ(ReadFileText(dir.File("THREE.TXT")), std::string(1024, '3'));

  // The drive's own image in the folder, by the name of a file of the disk.
  ScratchDirectory own;
  const std::vector<uint8_t> disk = ReadWholeFile(FixturePath("setdisk1.img"));
  WriteWholeFile(own.File("DISK1.TXT"), disk);
  ProgramRun self =
      Zonpel(own.File("DISK1.TXT"), {"--copy", "A:", "/DISK1.TXT", "-F."}, own.Path());
  EXPECT_EQ(self.status, 1);
  EXPECT_NE(self.err.find("zonpel: A: /DISK1.TXT: not written to ./DISK1.TXT, the image of drive "
                          "A:, which the copy would overwrite\n"),
            std::string::npos)
      << self.err;
  EXPECT_TRUE(ReadWholeFile(own.File("DISK1.TXT")) == disk);
  // -F at the image itself.
  ProgramRun at = Zonpel(own.File("DISK1.TXT"), {"--copy", "A:", "/", "-F" + own.File("DISK1.TXT")},
                         own.Path());
  EXPECT_EQ(at.status, 2);
  EXPECT_EQ(at.err, "zonpel: --copy: -F" + own.File("DISK1.TXT") +
                        ": the image of drive A:, which the copy would overwrite\n");
  EXPECT_TRUE(ReadWholeFile(own.File("DISK1.TXT")) == disk);
}

// A link in the folder that has the name of a directory of the disk is never gone through:
// nothing is written outside the folder.
TEST(CopyCommand, NothingIsWrittenThroughALinkInTheFolder) {
  ScratchDirectory dir, elsewhere;
  ASSERT_EQ(mkdir(dir.File("out").c_str(), 0755), 0);
  ASSERT_EQ(symlink(elsewhere.Path().c_str(), dir.File("out/DOC").c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.File("one").c_str(), dir.File("out/ONE.TXT").c_str()), 0);
  ProgramRun copy =
      Zonpel(FixturePath("map/map12.img"), {"--copy", "A:", "/", "-Fout"}, dir.Path());
  EXPECT_EQ(copy.status, 1);
  EXPECT_NE(copy.err.find("zonpel: A: /DOC: out/DOC is a link to a directory, and nothing is "
                          "written through it\n"),
            std::string::npos)
      << copy.err;
  EXPECT_NE(copy.err.find("zonpel: A: /ONE.TXT: a file of that name is there already"),
            std::string::npos)
      << copy.err;
  std::map<std::string, struct stat> there;
  FilesUnder(elsewhere.Path(), "", there);
  EXPECT_TRUE(there.empty());
  EXPECT_EQ(ReadFileText(dir.File("out/THREE.TXT")), std::string(1024, '3'));
}

// Names are written in the locale's encoding: UTF-8, or Shift_JIS under ZONPEL_CONSOLE=sjis
// (the short name's own bytes, and a long name's characters in Shift_JIS).
TEST(CopyCommand, NamesInTheLocalesEncoding) {
  const struct {
    const char* console;
    std::string kanji, kana;
  } cases[] = {
      {"utf8", "\xE6\xBC\xA2.TXT", "\xEF\xBD\xB6\xEF\xBE\x85.txt"},  // 漢.TXT, ｶﾅ.txt
      {"sjis", "\x8A\xBF.TXT", "\xB6\xC5.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.console);
    ScratchDirectory dir;
    ProgramRun copy = Zonpel(FixturePath("map/map12.img"),
                             {"--copy", "A:", "/\xE6\xBC\xA2.TXT", "/\xEF\xBD\xB6\xEF\xBE\x85.txt"},
                             dir.Path(), {std::string("ZONPEL_CONSOLE=") + c.console});
    EXPECT_EQ(copy.status, 0) << copy.err;
    EXPECT_EQ(ReadFileText(dir.File(c.kanji)).size(), 20u);
    EXPECT_EQ(ReadFileText(dir.File(c.kana)).size(), 10u);
  }
}

TEST(CopyCommand, ReadOnlyEntriesBecomeReadOnlyFiles) {
  if (!HaveTool("/usr/bin/mattrib")) GTEST_SKIP() << "mattrib (mtools) is not installed";
  ScratchDirectory dir;
  WriteWholeFile(dir.File("ro.img"), ReadWholeFile(FixturePath("map/map12.img")));
  ASSERT_EQ(Tool({"/usr/bin/mattrib", "-i", dir.File("ro.img"), "+r", "::/ONE.TXT"}).status, 0);
  ProgramRun list = Zonpel(dir.File("ro.img"), {"--list", "A:", "/ONE.TXT"}, dir.Path());
  EXPECT_EQ(Columns(list.out)[3], "R----A");
  ProgramRun copy =
      Zonpel(dir.File("ro.img"), {"--copy", "A:", "/ONE.TXT", "/THREE.TXT"}, dir.Path());
  EXPECT_EQ(copy.status, 0) << copy.err;
  struct stat ro, rw;
  ASSERT_EQ(stat(dir.File("ONE.TXT").c_str(), &ro), 0);
  ASSERT_EQ(stat(dir.File("THREE.TXT").c_str(), &rw), 0);
  EXPECT_EQ(ro.st_mode & 0222, 0u);
  EXPECT_NE(rw.st_mode & 0200, 0u);
}

TEST(CopyCommand, OneFileToStandardOutput) {
  ScratchDirectory dir;
  const std::string map12 = FixturePath("map/map12.img");
  ProgramRun memo = Zonpel(map12, {"--copy", "A:", "/doc/memo.txt", "-F-"}, dir.Path());
  EXPECT_EQ(memo.status, 0);
  EXPECT_EQ(memo.out, "HELLO MEMO\r\n");
  EXPECT_EQ(memo.err, "");
  ProgramRun folder = Zonpel(map12, {"--copy", "A:", "/DOC", "-F-"}, dir.Path());
  EXPECT_EQ(folder.status, 2);
  EXPECT_EQ(folder.out, "");
  EXPECT_EQ(folder.err,
            "zonpel: A: /DOC: a directory; -F- writes the bytes of one file to standard output\n");
  ProgramRun two = Zonpel(map12, {"--copy", "A:", "/ONE.TXT", "/THREE.TXT", "-F-"}, dir.Path());
  EXPECT_EQ(two.status, 2);
  ProgramRun none = Zonpel(map12, {"--copy", "A:"}, dir.Path());
  EXPECT_EQ(none.status, 2);
  // Nothing of these was written into the folder.
  std::map<std::string, struct stat> all;
  FilesUnder(dir.Path(), "", all);
  EXPECT_TRUE(all.empty());
}

// A small FAT volume with one file of size bytes, made by the formatter and the copy tool.
std::string VolumeWithFile(const ScratchDirectory& dir, size_t size) {
  const std::string image = dir.File("big.img");
  EXPECT_EQ(
      Tool({"/sbin/mkfs.fat", "-C", "-i", "0B16F11E", image, std::to_string(size / 1024 + 512)})
          .status,
      0);
  std::string data(size, 'B');
  for (size_t i = 0; i < size; i += 4096) data[i] = static_cast<char>('a' + i / 4096 % 26);
  WriteFileText(dir.File("BIG.BIN"), data);
  EXPECT_EQ(Tool({"/usr/bin/mcopy", "-i", image, dir.File("BIG.BIN"), "::/BIG.BIN"}).status, 0);
  return image;
}

// A copy onto a host disk that fills up stops, says so, and leaves no file under a real
// name, nor any other.
TEST(CopyCommand, AFullHostDiskStopsTheCopyWithNoHalfFile) {
  if (!HaveTool("/sbin/mkfs.fat") || !HaveTool("/usr/bin/mcopy")) GTEST_SKIP() << "no mtools";
  ScratchDirectory dir;
  const std::string image = VolumeWithFile(dir, 512 * 1024);
  const std::string small = dir.File("small");
  ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=128k") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here";
  }
  ProgramRun copy = Zonpel(image, {"--copy", "A:", "/BIG.BIN", "-F" + small}, dir.Path());
  std::map<std::string, struct stat> left;
  FilesUnder(small, "", left);
  umount2(small.c_str(), MNT_DETACH);
  EXPECT_EQ(copy.status, 1);
  EXPECT_NE(copy.err.find("zonpel: A: /BIG.BIN: cannot be written: the host's disk is full; the "
                          "copy stops, and no part of the file is left\n"),
            std::string::npos)
      << copy.err;
  EXPECT_NE(copy.err.find("; the copy stopped before its end\n"), std::string::npos) << copy.err;
  EXPECT_TRUE(left.empty()) << left.begin()->first;
}

// A folder on a file system where no file has two names (a FAT USB stick: vfat or exFAT
// take neither O_TMPFILE nor link) takes the copy whole, under its names, and still never
// replaces a file that is there. A real vfat mount where the kernel has one, else zonpel
// with such a file system's replies preloaded.
TEST(CopyCommand, AFolderWhereNoFileHasTwoNamesTakesTheCopy) {
  ScratchDirectory dir;
  const std::string out = dir.File("out");
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  std::vector<std::string> env;
  bool mounted = false;
  if (HaveTool("/sbin/mkfs.fat") &&
      Tool({"/sbin/mkfs.fat", "-C", dir.File("stick.img"), "2048"}).status == 0 &&
      Tool({"/bin/mount", "-t", "vfat", "-o", "loop", dir.File("stick.img"), out}).status == 0) {
    mounted = true;
  } else {
    env = {"LD_PRELOAD=" ZONPEL_NO_LINKS, "ASAN_OPTIONS=verify_asan_link_order=0"};
  }
  WriteFileText(dir.File("out/ONE.TXT"), "mine\n");
  ProgramRun copy =
      Zonpel(FixturePath("map/map12.img"), {"--copy", "A:", "/", "-Fout"}, dir.Path(), env);
  std::map<std::string, struct stat> written;
  FilesUnder(out, "", written);
  const std::string one = ReadFileText(dir.File("out/ONE.TXT"));
  const std::string memo = ReadFileText(dir.File("out/DOC/MEMO.TXT"));
  const std::string frag = ReadFileText(dir.File("out/FRAG.TXT"));
  if (mounted) umount2(out.c_str(), MNT_DETACH);
  EXPECT_EQ(copy.status, 1);  // ONE.TXT skipped
  EXPECT_EQ(copy.err,
            "zonpel: A: /ONE.TXT: a file of that name is there already, and is left as it is\n"
            "zonpel: A: copied 8 files (8182 bytes); 1 skipped\n");
  EXPECT_EQ(one, "mine\n");
  EXPECT_EQ(memo.size(), 12u);
  EXPECT_EQ(frag.size(), 3072u);
  for (const auto& [path, st] : written) {
    EXPECT_EQ(path.find(".zonpel-"), std::string::npos) << path;
  }
}

// Whether process pid holds a file under folder open (a nameless file shows as
// "FOLDER/#NUMBER (deleted)").
bool HoldsFileUnder(pid_t pid, const std::string& folder) {
  bool holds = false;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  if (DIR* d = opendir(fds.c_str())) {
    while (dirent* e = readdir(d)) {
      char target[4096];
      ssize_t n = readlink((fds + "/" + e->d_name).c_str(), target, sizeof target - 1);
      if (n > 0 && std::string(target, static_cast<size_t>(n)).rfind(folder + "/", 0) == 0) {
        holds = true;
      }
    }
    closedir(d);
  }
  return holds;
}

// SIGINT while a file is being written ends zonpel with status 1 and leaves nothing.
TEST(CopyCommand, AnInterruptLeavesNoHalfFile) {
  if (!HaveTool("/sbin/mkfs.fat") || !HaveTool("/usr/bin/mcopy")) GTEST_SKIP() << "no mtools";
  ScratchDirectory dir;
  const std::string image = VolumeWithFile(dir, 64 * 1024 * 1024);
  const std::string out = dir.File("out");
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  std::vector<std::string> args = {"--copy", "A:", "/BIG.BIN", "-F" + out};
  std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + image};
  ForZonpel(args, env);
  CStrings argv(args), envp(env);
  // The copy of 64 MiB may take only some milliseconds: once its file is seen open, the
  // copy is stopped, and the interrupt comes only if it is stopped in the middle of it.
  // A copy that was over first is run again.
  bool caught = false;
  for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
    std::map<std::string, struct stat> before;
    FilesUnder(out, "", before);
    for (const auto& [name, st] : before) std::remove((out + "/" + name).c_str());
    ChildProcess child(fork());
    if (child.Pid() == 0) {
      setpgid(0, 0);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      execve(argv.ptrs[0], argv.ptrs.data(), envp.ptrs.data());
      _exit(127);
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool open = false;
    while (!(open = HoldsFileUnder(child.Pid(), out)) && std::chrono::steady_clock::now() < end) {
      siginfo_t info = {};
      if (waitid(P_PID, child.Pid(), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0) {
        break;  // over before it was seen
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!open) {
      ASSERT_TRUE(child.Wait(20000)) << "the copy never opened its file";
      continue;
    }
    kill(child.Pid(), SIGSTOP);
    siginfo_t info = {};
    ASSERT_EQ(waitid(P_PID, child.Pid(), &info, WSTOPPED | WEXITED | WNOWAIT), 0);
    if (info.si_code != CLD_STOPPED || !HoldsFileUnder(child.Pid(), out)) {
      kill(child.Pid(), SIGCONT);
      ASSERT_TRUE(child.Wait(20000));
      continue;
    }
    caught = true;
    kill(child.Pid(), SIGINT);
    kill(child.Pid(), SIGCONT);
    int wstatus = 0;
    ASSERT_TRUE(child.Wait(20000, &wstatus));
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 1) << wstatus;
    std::map<std::string, struct stat> left;
    FilesUnder(out, "", left);
    EXPECT_TRUE(left.empty()) << left.begin()->first;
  }
  EXPECT_TRUE(caught) << "no copy was stopped in the middle of its file";
}

}  // namespace
}  // namespace zonpel::testing
