// zonpel --raw and --info end to end: every container's plain image byte for byte, what
// cannot be read written as zeros and named, the -F file's rules, and the lines --info
// shows of each fixture.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "test_support.h"

namespace zonpel::testing {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Slice(const Bytes& bytes, size_t from, size_t size) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(from + size));
}

std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A DIM of media whose tracks all hold bytes of a pattern: the DIM and the plain image.
struct Dim {
  Bytes file, plain;
};
Dim MakeDim(uint8_t media, size_t tracks, size_t trackSize) {
  Dim dim;
  dim.file.assign(256, 0);
  dim.file[0] = media;
  for (size_t t = 0; t < tracks; ++t) dim.file[1 + t] = 1;
  const char mark[] = "DIFC HEADER";
  std::copy(mark, mark + 11, dim.file.begin() + 0xAB);
  for (size_t i = 0; i < tracks * trackSize; ++i) {
    dim.plain.push_back(static_cast<uint8_t>((i * 7 + i / 4096) & 0xFF));
  }
  dim.file.insert(dim.file.end(), dim.plain.begin(), dim.plain.end());
  return dim;
}

TEST(RawImage, EveryContainerGivesThePlainImageItWasMadeFrom) {
  ScratchDirectory dir;
  const Bytes floppy = ReadWholeFile(FixturePath("floppy144.img"));
  const Bytes pc98 = ReadWholeFile(FixturePath("pc98_2hd.img"));
  const Bytes fat = ReadWholeFile(FixturePath("pc98_hd_fat.img"));
  const Bytes partitioned = ReadWholeFile(FixturePath("partitioned.img"));
  // Every media type of DIM; a 2HD has 77 cylinders, the others 80.
  const struct {
    uint8_t media;
    size_t tracks, trackSize;
  } media[] = {{0, 154, 8 * 1024},
               {1, 160, 9 * 1024},
               {2, 160, 15 * 512},
               {3, 160, 9 * 1024},
               {9, 160, 18 * 512}};
  std::vector<std::pair<std::string, Bytes>> dims;
  for (const auto& m : media) {
    Dim dim = MakeDim(m.media, m.tracks, m.trackSize);
    const std::string name = dir.File("media" + std::to_string(m.media) + ".dim");
    WriteWholeFile(name, dim.file);
    dims.push_back({name, dim.plain});
  }
  const std::string crc =
      "zonpel: A: sector 04CF is written as zeros: the image stores a CRC "
      "error in its data\n";
  struct Case {
    std::string image;
    std::vector<std::string> env;  // besides ZONPEL_DRIVE_A
    Bytes plain;
    int status;
    std::string err;
  };
  std::vector<Case> cases = {
      {"floppy144.img", {}, floppy, 0, ""},
      {"floppy144.d88", {}, floppy, 0, ""},
      {"pc98_2hd.d88", {}, pc98, 0, ""},
      {"floppy144.fdi", {}, floppy, 0, ""},
      // The last sector of the NFDs holds a stored CRC error (and zeros in the raw image).
      {"pc98_2hd.nfd", {}, pc98, 1, crc},
      {"pc98_2hd_r1.nfd", {}, pc98, 1, crc},
      {"pc98_2hd.dim", {}, pc98, 0, ""},
      {"pc98_hd.nhd", {}, fat, 0, ""},
      {"pc98_hd.hdi", {}, fat, 0, ""},
      {"pc98_hd.thd", {}, fat, 0, ""},
      {"pc98_hd.hdi", {"ZONPEL_PARTITION_A=2"}, fat, 0, ""},
      {"partitioned.img",
       {"ZONPEL_PARTITION_A=3"},
       Slice(partitioned, 20480 * 512, 12288 * 512),
       0,
       ""},
      {"partitioned.img", {}, Slice(partitioned, 4096 * 512, 16384 * 512), 0, ""},
      {"floppy144.fdi", {"ZONPEL_OFFSET_A=4096"}, floppy, 0, ""},
      {"archives/floppy144.img.gz", {}, floppy, 0, ""},
      {"archives/floppy144.img.xz", {}, floppy, 0, ""},
      {"archives/floppy144.d88.zip", {}, floppy, 0, ""},
      {"archives/floppy144.fdi.7z", {}, floppy, 0, ""},
      // A disk of a D88 set; sectors a dump refuses (4096 bytes, no FAT at all) as they are.
      {"set5.d88", {"ZONPEL_DISK_A=2"}, ReadWholeFile(FixturePath("setdisk2.img")), 0, ""},
      {"sector4096.img", {}, ReadWholeFile(FixturePath("sector4096.img")), 0, ""},
      {"notfat.bin", {}, ReadWholeFile(FixturePath("notfat.bin")), 0, ""},
      // Sectors of two sizes, a repeated ID: each sector its own size, in logical order.
      {"protected.d88", {}, ReadWholeFile(FixturePath("protected.img")), 0, ""},
  };
  for (const auto& [name, plain] : dims) cases.push_back({name, {}, plain, 0, ""});
  for (const Case& c : cases) {
    std::vector<std::string> env = c.env;
    env.push_back("ZONPEL_DRIVE_A=" + (c.image[0] == '/' ? c.image : FixturePath(c.image)));
    ProgramRun run = RunProgram({"--raw", "A:", "-Fout.img"}, env, dir.Path());
    EXPECT_EQ(run.status, c.status) << c.image;
    EXPECT_EQ(run.err, c.err) << c.image;
    EXPECT_EQ(run.out, "") << c.image;
    const Bytes written = ReadWholeFile(dir.File("out.img"));
    EXPECT_EQ(written.size(), c.plain.size()) << c.image;
    EXPECT_TRUE(written == c.plain) << c.image;
    std::filesystem::remove(dir.File("out.img"));
  }
}

TEST(RawImage, APipeAndStandardOutput) {
  ScratchDirectory dir;
  const Bytes floppy = ReadWholeFile(FixturePath("floppy144.img"));
  ProgramRun run = RunCommand({"/bin/sh", "-c", "cat \"$0\" | \"$1\" --raw A: -F-",
                               FixturePath("floppy144.d88"), ZONPEL_BINARY},
                              {"ZONPEL_DRIVE_A=/dev/stdin", "LC_ALL=C"}, dir.Path(), "", 20000);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(Bytes(run.out.begin(), run.out.end()) == floppy);
  EXPECT_TRUE(Names(dir.Path()).empty());
}

TEST(RawImage, SectorsThatCannotBeReadAreZerosNamedOnStandardError) {
  ScratchDirectory dir;
  // damaged.d88: the first two tracks of floppy144.img; sector 1 deleted (it reads), 3 a
  // stored CRC error, 5 no address mark.
  Bytes expected = Slice(ReadWholeFile(FixturePath("floppy144.img")), 0, 36 * 512);
  std::fill(expected.begin() + 3 * 512, expected.begin() + 4 * 512, 0);
  std::fill(expected.begin() + 5 * 512, expected.begin() + 6 * 512, 0);
  // A DIM whose track 3 is not stored: its flag cleared and its bytes gone.
  Bytes dim = ReadWholeFile(FixturePath("pc98_2hd.dim"));
  dim[1 + 3] = 0;
  dim.erase(dim.begin() + 256 + 24 * 1024, dim.begin() + 256 + 32 * 1024);
  WriteWholeFile(dir.File("gap.dim"), dim);
  Bytes gap = ReadWholeFile(FixturePath("pc98_2hd.img"));
  std::fill(gap.begin() + 24 * 1024, gap.begin() + 32 * 1024, 0);
  Bytes truncated = ReadWholeFile(FixturePath("floppy144.img"));
  std::fill(truncated.end() - 512, truncated.end(), 0);
  const struct {
    std::string image;
    Bytes plain;
    std::string err;
  } cases[] = {
      {FixturePath("damaged.d88"), expected,
       "zonpel: A: sector 0003 is written as zeros: the image stores a CRC error in its data\n"
       "zonpel: A: sector 0005 is written as zeros: the image stores controller status 0xE0 "
       "for it\n"},
      {dir.File("gap.dim"), gap,
       "zonpel: A: sectors 0018-001F are written as zeros: the image holds no data for it\n"},
      // The last sector half there: the image keeps its size, the sector zeros.
      {FixturePath("truncated.img"), truncated,
       "zonpel: A: sector 0B3F is written as zeros: the image holds only part of the sector\n"},
  };
  for (const auto& c : cases) {
    ProgramRun run =
        RunProgram({"--raw", "A:", "-Fout.img"}, {"ZONPEL_DRIVE_A=" + c.image}, dir.Path());
    EXPECT_EQ(run.status, 1) << c.image;
    EXPECT_EQ(run.err, c.err) << c.image;
    EXPECT_TRUE(ReadWholeFile(dir.File("out.img")) == c.plain) << c.image;
  }
}

TEST(RawImage, FirstLastAndCountCutItAsForADump) {
  ScratchDirectory dir;
  const Bytes floppy = ReadWholeFile(FixturePath("floppy144.img"));
  const struct {
    std::vector<std::string> options;
    size_t first, count;  // sectors
  } cases[] = {
      {{"-B10", "-L20"}, 0x10, 0x20},
      {{"-B10", "-E1F"}, 0x10, 0x10},
      {{"-B10", "-E1F", "-L2"}, 0x10, 2},    // -L wins over -E
      {{"-BB3F"}, 0xB3F, 1},                 // the last sector
      {{"-BB30", "-L100"}, 0xB30, 0x10},     // past the end ends the image
      {{"-BB40"}, 0xB40, 0},                 // nothing there
      {{"-E0", "-L0", "-B0"}, 0, 0xB40},     // 0 is not given
      {{"-b00000001", "-l00000002"}, 1, 2},  // eight digits, either case
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--raw", "A:", "-Fout.img"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ProgramRun run =
        RunProgram(args, {"ZONPEL_DRIVE_A=" + FixturePath("floppy144.img")}, dir.Path());
    EXPECT_EQ(run.status, 0) << c.options[0];
    EXPECT_EQ(run.err, "") << c.options[0];
    EXPECT_TRUE(ReadWholeFile(dir.File("out.img")) == Slice(floppy, c.first * 512, c.count * 512))
        << c.options[0];
  }
}

TEST(RawImage, WrongWordsAndMissingDrives) {
  ScratchDirectory dir;
  const std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + FixturePath("floppy144.img")};
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string err;
  } cases[] = {
      {{"--raw"}, env, "zonpel: --raw: a drive is expected (such as A:); see zonpel --help\n"},
      {{"--raw", "A:"},
       env,
       "zonpel: --raw: the plain image's file is expected, as in -Fgame.hdm (-F- for standard "
       "output); see zonpel --help\n"},
      {{"--raw", "A:", "-F"},
       env,
       "zonpel: --raw: -F takes the file's name right after it, as in -Fgame.hdm (-F- for "
       "standard output); see zonpel --help\n"},
      {{"--raw", "A:", "-Fout.img", "-P"},
       env,
       "zonpel: --raw: unknown option -P (-B, -E, -L or -F are its options); see zonpel "
       "--help\n"},
      {{"--info", "A:", "-L1"},
       env,
       "zonpel: --info: nothing is expected after the drive, and -L1 follows it; see zonpel "
       "--help\n"},
      {{"--raw", "B:", "-Fout.img"}, env, "zonpel: B: ZONPEL_DRIVE_B is not set\n"},
      {{"--info", "B:"}, env, "zonpel: B: ZONPEL_DRIVE_B is not set\n"},
      {{"--info", "A:"},
       {"ZONPEL_DRIVE_A=" + dir.File("none.img")},
       "zonpel: A: cannot open " + dir.File("none.img") + ": No such file or directory\n"},
  };
  for (const auto& c : cases) {
    ProgramRun run = RunProgram(c.args, c.env, dir.Path());
    EXPECT_EQ(run.status, 2) << c.args.back();
    EXPECT_EQ(run.err, c.err) << c.args.back();
    EXPECT_EQ(run.out, "") << c.args.back();
    EXPECT_TRUE(Names(dir.Path()).empty()) << c.args.back();
  }
}

TEST(RawImage, TheFileRulesOfADump) {
  ScratchDirectory dir;
  const Bytes floppy = ReadWholeFile(FixturePath("floppy144.img"));
  WriteWholeFile(dir.File("a.img"), floppy);
  WriteWholeFile(dir.File("b.img"), floppy);
  ASSERT_EQ(link(dir.File("a.img").c_str(), dir.File("same.img").c_str()), 0);
  const std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + dir.File("a.img"),
                                        "ZONPEL_DRIVE_B=" + dir.File("b.img")};
  const struct {
    std::string file;
    std::string why;
  } cases[] = {
      {"a.img", "the image of drive A:, which the plain image would overwrite"},
      {"same.img", "the image of drive A:, which the plain image would overwrite"},
      {"b.img", "the image of drive B:, which the plain image would overwrite"},
      {"/dev/null", "not a regular file, and only a regular file is replaced"},
      {".", "a directory"},
  };
  for (const auto& c : cases) {
    ProgramRun run = RunProgram({"--raw", "A:", "-F" + c.file}, env, dir.Path());
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_EQ(run.err, "zonpel: " + c.file + ": cannot create the output file: " + c.why + "\n")
        << c.file;
  }
  EXPECT_TRUE(ReadWholeFile(dir.File("a.img")) == floppy);
  EXPECT_TRUE(ReadWholeFile(dir.File("b.img")) == floppy);
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.img", "b.img", "same.img"}));
  // Another regular file is replaced, whole.
  WriteFileText(dir.File("old.img"), "OLD");
  ProgramRun run = RunProgram({"--raw", "A:", "-Fold.img"}, env, dir.Path());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(ReadWholeFile(dir.File("old.img")) == floppy);
}

TEST(RawImage, NeverABlockDeviceNorTheFileBehindALoopDrive) {
  ScratchDirectory dir;
  const Bytes floppy = ReadWholeFile(FixturePath("floppy144.img"));
  WriteWholeFile(dir.File("disk.img"), floppy);
  LoopDevice loop(dir.File("disk.img"), 512);
  if (loop.Path().empty()) GTEST_SKIP() << "no loop device can be set up here";
  const struct {
    std::string drive, file, why;
  } cases[] = {
      {FixturePath("floppy144.img"), loop.Path(),
       "a block device, and zonpel never writes onto a disk"},
      {loop.Path(), dir.File("disk.img"),
       "the image of drive A:, which the plain image would overwrite"},
  };
  for (const auto& c : cases) {
    ProgramRun run =
        RunProgram({"--raw", "A:", "-F" + c.file}, {"ZONPEL_DRIVE_A=" + c.drive}, dir.Path());
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_EQ(run.err, "zonpel: " + c.file + ": cannot create the output file: " + c.why + "\n")
        << c.file;
  }
  EXPECT_TRUE(ReadWholeFile(dir.File("disk.img")) == floppy);
  // The loop device itself reads as its drive's plain image.
  ProgramRun run =
      RunProgram({"--raw", "A:", "-Fout.img"}, {"ZONPEL_DRIVE_A=" + loop.Path()}, dir.Path());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(ReadWholeFile(dir.File("out.img")) == floppy);
  // --info says the drive is a block device, and of what blocks.
  ProgramRun info = RunProgram({"--info", "A:"}, {"ZONPEL_DRIVE_A=" + loop.Path()}, dir.Path());
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("\nblock device: logical blocks of 512 bytes\ncontainer: raw\n"),
            std::string::npos)
      << info.out;
}

TEST(RawImage, AFullFileSystemSaysWhyAndLeavesNothing) {
  ScratchDirectory dir;
  const std::string small = dir.File("small");
  ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  }
  ProgramRun run = RunProgram({"--raw", "A:", "-F" + small + "/out.img"},
                              {"ZONPEL_DRIVE_A=" + FixturePath("floppy144.img")}, dir.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zonpel: " + small + "/out.img: cannot write: No space left on device\n");
  EXPECT_TRUE(Names(small).empty());
  umount(small.c_str());
}

TEST(RawImage, AnInterruptLeavesNoHalfFile) {
  ScratchDirectory dir;
  // 8 GiB of holes: long enough to be interrupted on the way.
  { std::ofstream make(dir.File("big.img")); }
  ASSERT_EQ(truncate(dir.File("big.img").c_str(), off_t{8} << 30), 0);
  WriteFileText(dir.File("out.img"), "OLD");
  std::vector<std::string> args = {"--raw", "A:", "-Fout.img"};
  std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + dir.File("big.img")};
  ForZonpel(args, env);
  CStrings argv(args), envp(env);
  ChildProcess child(fork());
  if (child.Pid() == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(dir.Path().c_str()) != 0) _exit(127);
    execve(argv.ptrs[0], argv.ptrs.data(), envp.ptrs.data());
    _exit(127);
  }
  // Until the copy has begun: the child holds a file of the directory open for writing
  // (under a name of its own, or none).
  bool writing = false;
  for (int wait = 0; wait < 1000 && !writing; ++wait) {
    std::error_code error;
    const std::string fds = "/proc/" + std::to_string(child.Pid()) + "/fd";
    for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
      const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
      if (target.rfind(dir.Path() + "/", 0) == 0 && target != dir.File("big.img")) writing = true;
    }
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(writing) << "the copy never began";
  kill(child.Pid(), SIGINT);
  int status = 0;
  ASSERT_TRUE(child.Wait(20000, &status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"big.img", "out.img"}));
  EXPECT_EQ(ReadFileText(dir.File("out.img")), "OLD");
}

// Whether process pid waits in a write to descriptor fd (/proc/PID/syscall: the call's
// number, then its first argument); readable: whether the kernel tells.
bool WaitsWriting(pid_t pid, int fd, bool& readable) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string call, first;
  readable = static_cast<bool>(in >> call);
  in >> first;
  return call == "1" && first == "0x" + std::to_string(fd);
}

// The columns that text fills at a terminal: an ASCII byte one, each other character (the
// catalog's Japanese, three bytes of UTF-8 each) two.
size_t ColumnsOf(const std::string& text) {
  size_t columns = 0;
  for (unsigned char c : text) {
    if (c < 0x80) ++columns;
    if (c >= 0xE0) columns += 2;
  }
  return columns;
}

TEST(RawImage, AtATerminalALongRunShowsItsProgressAndClearsIt) {
  const struct {
    const char* locale;
    unsigned short columns;  // 0: the terminal does not tell
    std::string start;
  } cases[] = {
      {"C", 0, "\rzonpel: A: --raw at sector "},
      {"C", 80, "\rzonpel: A: --raw at sector "},
      {"C", 40, "\rzonpel: A: --raw at sector "},
      // --raw: セクタ
      {"ja_JP.UTF-8", 50, "\rzonpel: A: --raw: \xE3\x82\xBB\xE3\x82\xAF\xE3\x82\xBF "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " at " + std::to_string(c.columns));
    const size_t width = c.columns == 0 || c.columns >= 80 ? 79 : c.columns - 1u;
    // Standard output is a pipe that is not read until the run waits in a write to it, and
    // a second more: the run takes longer than a second however fast or slow the machine,
    // and then goes on, drawing its progress on the way.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    int master = -1, slave = -1;
    winsize size = {24, c.columns, 0, 0};
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    std::vector<std::string> args = {"--raw", "A:", "-F-"};
    std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + FixturePath("floppy144.img"),
                                    std::string("LC_ALL=") + c.locale};
    ForZonpel(args, env);
    CStrings argv(args), envp(env);
    ChildProcess child(fork());
    if (child.Pid() == 0) {
      dup2(out[1], 1);
      dup2(slave, 2);
      close(out[0]);
      execve(argv.ptrs[0], argv.ptrs.data(), envp.ptrs.data());
      _exit(127);
    }
    close(slave);
    close(out[1]);
    bool readable = true;
    for (int wait = 0; wait < 4000 && readable && !WaitsWriting(child.Pid(), 1, readable); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!readable) {
      close(out[0]);
      close(master);
      GTEST_SKIP() << "/proc/PID/syscall cannot be read here";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const std::string image = ReadToEnd(out[0], 20000);
    close(out[0]);
    const std::string err = ReadToEnd(master, 20000);
    close(master);
    int status = 0;
    ASSERT_TRUE(child.Wait(20000, &status));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(Bytes(image.begin(), image.end()) == ReadWholeFile(FixturePath("floppy144.img")));
    EXPECT_EQ(err.rfind(c.start, 0), 0u) << err.substr(0, 80);
    // Each line fills the width (one column short of the terminal, at most 79), so that it
    // covers the one before and never wraps; it is taken away at the end, and nothing else
    // is said.
    size_t lines = 0;
    for (size_t at = 0; at + 1 < err.size();) {
      const size_t next = err.find('\r', at + 1);
      const std::string line =
          err.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
      if (next == std::string::npos) break;
      EXPECT_EQ(ColumnsOf(line), width) << line;
      ++lines;
      at = next;
    }
    EXPECT_GE(lines, 2u);
    const std::string clear = "\r" + std::string(width, ' ') + "\r";
    ASSERT_GE(err.size(), clear.size());
    EXPECT_EQ(err.substr(err.size() - clear.size()), clear);
    EXPECT_EQ(err.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace zonpel::testing

namespace zonpel::testing {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Every fact that the fixture generators recorded of what they wrote is a line of --info:
// "name: ..." holding the value.
TEST(DriveInfo, ShowsWhatTheGeneratorsRecordedOfEachFixture) {
  ScratchDirectory dir;
  size_t facts = 0;
  for (const char* record : {"images_record.tsv", "pc98_images_record.tsv"}) {
    std::string image, text;
    std::vector<std::string> lines;
    for (const std::string& fact : Lines(ReadFileText(FixturePath(record)))) {
      const size_t tab = fact.find('\t'), tab2 = fact.find('\t', tab + 1);
      ASSERT_NE(tab2, std::string::npos) << fact;
      if (fact.substr(0, tab) != image) {
        image = fact.substr(0, tab);
        ProgramRun run =
            RunProgram({"--info", "A:"}, {"ZONPEL_DRIVE_A=" + FixturePath(image)}, dir.Path());
        EXPECT_EQ(run.status, 0) << image;
        EXPECT_EQ(run.err, "") << image;
        lines = Lines(run.out);
      }
      const std::string name = fact.substr(tab + 1, tab2 - tab - 1) + ": ";
      const std::string value = fact.substr(tab2 + 1);
      bool found = false;
      for (const std::string& line : lines) {
        found = found ||
                (line.rfind(name, 0) == 0 && line.find(value, name.size()) != std::string::npos);
      }
      EXPECT_TRUE(found) << image << ": no line " << name << "... holding " << value;
      ++facts;
    }
  }
  EXPECT_GT(facts, 600u);  // the records were read
}

TEST(DriveInfo, AWholeDamagedFloppy) {
  ScratchDirectory dir;
  const std::string image = FixturePath("damaged.d88");
  ProgramRun run = RunProgram({"--info", "a:"}, {"ZONPEL_DRIVE_A=" + image}, dir.Path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(
      run.out,
      "drive: A:\n"
      "file: " +
          image +
          "\n"
          "container: D88\n"
          "d88 name: DAMAGED\n"
          "d88 write protect: no\n"
          "d88 media: 2HD (0x20)\n"
          "sectors: 36\n"
          "sector size: 512 (0000-0023)\n"
          "boot bytes per sector: 512\n"
          "boot sectors per cluster: 1\n"
          "boot reserved sectors: 1\n"
          "boot fats: 2\n"
          "boot root entries: 224\n"
          "boot total sectors: 2880\n"
          "boot media: 0xF0\n"
          "boot sectors per fat: 9\n"
          "boot fat type: FAT12\n"
          "track 0/0: 18 sectors, R 1-18, size 512; R 2: deleted; R 4: status B0 (CRC error); "
          "R 6: status E0 (no address mark)\n"
          "track 0/1: 18 sectors, R 1-18, size 512\n");
}

TEST(DriveInfo, HowTheDriveWasOpened) {
  ScratchDirectory dir;
  const struct {
    std::string image;
    std::vector<std::string> env;
    std::vector<std::string> lines;  // each a whole line of the output
  } cases[] = {
      {"archives/floppy144.d88.zip",
       {},
       {"layer: member floppy144.d88 of the zip archive", "container: D88", "sectors: 2880"}},
      {"archives/floppy144.img.gz", {}, {"container: raw", "sector size: 512 (0000-0B3F)"}},
      {"set5.d88", {"ZONPEL_DISK_A=2"}, {"d88 disk: 2 of 5", "container: D88"}},
      {"floppy144.fdi",
       {"ZONPEL_OFFSET_A=4096"},
       {"offset: 4096", "container: raw", "sectors: 2880"}},
      {"floppy144.img",
       {"ZONPEL_SECTOR_SIZE_A=1024"},
       {"sector size: 1024, set by ZONPEL_SECTOR_SIZE_A", "sectors: 1440"}},
      {"partitioned.img",
       {"ZONPEL_PARTITION_A=3"},
       {"partition table: MBR", "partition 1: type 0x83, sectors 2048-4095 (2048 sectors)",
        "partition 3: type 0x01, sectors 20480-32767 (12288 sectors), the drive",
        "boot fat type: FAT12"}},
      {"logical.img",
       {"ZONPEL_PARTITION_A=6"},
       {"partition 6: type 0x01, logical, sectors 768-2815 (2048 sectors), the drive"}},
      // A drive that a dump refuses still gets its lines, the reason among them.
      {"notfat.bin",
       {},
       {"boot sector: none: sector 0 holds no valid FAT boot sector",
        "refused: " + FixturePath("notfat.bin") +
            " holds no valid FAT boot sector; -G dumps it anyway"}},
      {"sector4096.img",
       {},
       {"boot bytes per sector: 4096",
        "refused: its sectors of 4096 bytes are larger than the 2048 "
        "bytes that zonpel can dump"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> env = c.env;
    env.push_back("ZONPEL_DRIVE_A=" + FixturePath(c.image));
    ProgramRun run = RunProgram({"--info", "A:"}, env, dir.Path());
    EXPECT_EQ(run.status, 0) << c.image;
    const std::vector<std::string> lines = Lines(run.out);
    for (const std::string& line : c.lines) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
          << c.image << ": no line " << line << "\n"
          << run.out;
    }
  }
  // Through a pipe.
  ProgramRun piped =
      RunCommand({"/bin/sh", "-c", "cat \"$0\" | \"$1\" --info A:", FixturePath("pc98_2hd.d88"),
                  ZONPEL_BINARY},
                 {"ZONPEL_DRIVE_A=/dev/stdin", "LC_ALL=C"}, dir.Path(), "", 20000);
  EXPECT_EQ(piped.status, 0);
  EXPECT_NE(piped.out.find("\nlayer: a pipe, copied whole\ncontainer: D88\n"), std::string::npos)
      << piped.out;
}

// What the file says is shown as zonpel's own text: controls escaped, a Shift_JIS name as
// its characters.
TEST(DriveInfo, TheDisksOwnWordsAreEscaped) {
  ScratchDirectory dir;
  Bytes d88 = ReadWholeFile(FixturePath("damaged.d88"));
  const char name[] = "EVIL\x1B[2J\x82\xA0";  // ESC [2J, then あ in Shift_JIS
  std::fill(d88.begin(), d88.begin() + 17, 0);
  std::copy(name, name + sizeof name - 1, d88.begin());
  WriteWholeFile(dir.File("evil.d88"), d88);
  const struct {
    std::string locale, line;
  } cases[] = {
      {"C", "d88 name: EVIL\\x1B[2J\xE3\x81\x82"},
      {"en_US.ISO-8859-1", "d88 name: EVIL\\x1B[2J\\xE3\\x81\\x82"},
  };
  for (const auto& c : cases) {
    ProgramRun run =
        RunProgram({"--info", "A:"},
                   {"ZONPEL_DRIVE_A=" + dir.File("evil.d88"), "LC_ALL=" + c.locale}, dir.Path());
    EXPECT_EQ(run.status, 0) << c.locale;
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.locale << run.out;
    EXPECT_EQ(run.out.find('\x1B'), std::string::npos) << c.locale;
  }
  // A comment of 255 controls is shown whole, each escaped, however long the line grows.
  Bytes nfd = ReadWholeFile(FixturePath("pc98_2hd.nfd"));
  std::fill(nfd.begin() + 0x10, nfd.begin() + 0x10 + 255, 0x01);
  WriteWholeFile(dir.File("long.nfd"), nfd);
  ProgramRun run =
      RunProgram({"--info", "A:"}, {"ZONPEL_DRIVE_A=" + dir.File("long.nfd")}, dir.Path());
  std::string escaped;
  for (int i = 0; i < 255; ++i) escaped += "\\x01";
  const std::vector<std::string> lines = Lines(run.out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "nfd comment: " + escaped), lines.end())
      << run.out.substr(0, 1200);
}

}  // namespace
}  // namespace zonpel::testing

namespace zonpel::testing {
namespace {

// The hostile images of the fuzz corpus: --info and --raw end with a status of their own,
// and what --info prints holds no control but its line ends.
TEST(DriveInfo, HostileHeadersOfTheFuzzCorpusNeverCrashIt) {
  ScratchDirectory dir;
  size_t seeds = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(SourcePath("tests/fuzz/seeds/image_fuzz"))) {
    const std::string image = entry.path().string();
    const std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + image};
    ProgramRun info = RunProgram({"--info", "A:"}, env, dir.Path());
    EXPECT_TRUE(info.status == 0 || info.status == 2) << image << " " << info.status;
    for (char c : info.out) {
      EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << image;
    }
    ProgramRun raw = RunProgram({"--raw", "A:", "-Fout.img"}, env, dir.Path());
    EXPECT_TRUE(raw.status == 0 || raw.status == 1 || raw.status == 2)
        << image << " " << raw.status;
    std::filesystem::remove(dir.File("out.img"));
    ++seeds;
  }
  EXPECT_GT(seeds, 10u);
}

}  // namespace
}  // namespace zonpel::testing

namespace zonpel::testing {
namespace {

// An HDI of 1024 cylinders: its cylinders field lies where a D88 keeps its disk size, and
// the zeros after its header read as an empty track table. It is an HDI all the same, not a
// damaged set of D88 disks.
// An NFD cut short: the sectors whose data the file lacks are named on their track, and are
// zeros in the plain image.
TEST(DriveInfo, SectorsWhoseDataTheFileLacksAreNamed) {
  ScratchDirectory dir;
  Bytes nfd = ReadWholeFile(FixturePath("pc98_2hd.nfd"));
  nfd.resize(nfd.size() - 1536);  // the last track's R 8 whole, and half of R 6 before it
  WriteWholeFile(dir.File("cut.nfd"), nfd);
  const std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + dir.File("cut.nfd")};
  ProgramRun info = RunProgram({"--info", "A:"}, env, dir.Path());
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("\ntrack 76/1: 8 sectors, R 1-8, size 1024; R 6: no data in the file; "
                          "R 8: status B0 (CRC error), no data in the file\n"),
            std::string::npos)
      << info.out.substr(info.out.size() > 300 ? info.out.size() - 300 : 0);
  ProgramRun raw = RunProgram({"--raw", "A:", "-Fout.img", "-B4C8"}, env, dir.Path());
  EXPECT_EQ(raw.status, 1);
  EXPECT_EQ(raw.err,
            "zonpel: A: sector 04CD is written as zeros: the image holds no data for it\n"
            "zonpel: A: sector 04CF is written as zeros: the image holds no data for it\n");
}

TEST(DriveInfo, AnHdiIsNoSetOfD88Disks) {
  ScratchDirectory dir;
  const uint32_t cylinders = 1024, heads = 8, sectors = 1, size = 512;
  const uint32_t data = cylinders * heads * sectors * size;
  Bytes hdi(4096 + data, 0);
  const uint32_t fields[8] = {0, 0, 4096, data, size, sectors, heads, cylinders};
  for (size_t i = 0; i < 8; ++i) {
    for (size_t b = 0; b < 4; ++b) hdi[4 * i + b] = static_cast<uint8_t>(fields[i] >> (8 * b));
  }
  for (size_t i = 4096 + 1024; i < hdi.size(); ++i) hdi[i] = static_cast<uint8_t>(i % 251);
  WriteWholeFile(dir.File("big.hdi"), hdi);
  const std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + dir.File("big.hdi")};
  ProgramRun info = RunProgram({"--info", "A:"}, env, dir.Path());
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("\ncontainer: HDI\nhdi type: 0x00\n"), std::string::npos) << info.out;
  ProgramRun raw = RunProgram({"--raw", "A:", "-Fdisk.img"}, env, dir.Path());
  EXPECT_EQ(raw.status, 0) << raw.err;
  EXPECT_TRUE(ReadWholeFile(dir.File("disk.img")) == Slice(hdi, 4096, data));
  ProgramRun second = RunProgram({"--info", "A:"}, {env[0], "ZONPEL_DISK_A=2"}, dir.Path());
  EXPECT_EQ(second.status, 2);
  EXPECT_EQ(second.err, "zonpel: A: " + dir.File("big.hdi") +
                            ": the image holds one disk, and ZONPEL_DISK_A=2 names none\n");
}

}  // namespace
}  // namespace zonpel::testing
