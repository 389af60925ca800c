// Failures that the user must hear about, end to end through the real program and real
// failing things: a full device, a pipe whose reader is gone, a directory that takes no new
// file, standard descriptors that are closed. Standard output keeps zonpel's Shift_JIS bytes;
// standard error says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "failing_run.h"
#include "run_program.h"
#include "test_support.h"

namespace zonpel::testing {
namespace {

// 出力ファイルに書き込めません｡\r\n
const std::string kCannotWriteFile =
    "\x8F\x6F\x97\xCD\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF"
    "\x82\xDC\x82\xB9\x82\xF1\xA1\r\n";
const std::string kFloppy = "ZONPEL_DRIVE_A=" + FixturePath("floppy144.img");

TEST(EndToEndFailures, FailedWritesAreHeardAndEndWithStatusOne) {
  const std::string full = "/dev/full: cannot write: No space left on device\n";
  const std::string stdoutFull = "zonpel: standard output: cannot write: No space left on device\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    Stream out;
    std::string wantOut, wantErr;
    bool outEndsWith = false;  // the pages before the failure come first
  };
  const Case cases[] = {
      // A dump of one sector stays in the stream's buffer until the file is closed.
      {"-F /dev/full, at the close",
       {"A:", "-L1", "-F/dev/full"},
       Stream::Captured,
       kCannotWriteFile,
       "zonpel: " + full},
      {"-F /dev/full, mid-dump",
       {"A:", "-F/dev/full"},
       Stream::Captured,
       kCannotWriteFile,
       "zonpel: " + full},
      // The prompts and fillers of the pages before the failure, the message, nothing after.
      {"-F /dev/full, page mode",
       {"A:", "-P", "-F/dev/full"},
       Stream::Captured,
       kCannotWriteFile,
       "zonpel: " + full,
       true},
      {"standard output /dev/full, dump", {"A:"}, Stream::Path, "", stdoutFull},
      {"standard output /dev/full, summary", {"A:", "-D"}, Stream::Path, "", stdoutFull},
      {"standard output /dev/full, usage",
       {},
       Stream::Path,
       "",
       "zonpel: no drive given: expected a drive letter, as in zonpel A:; see zonpel --help\n" +
           stdoutFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunSetup s;
    s.args = c.args;
    s.env = {kFloppy};
    s.out = c.out;
    s.outPath = "/dev/full";
    s.input = std::string(4096, 'x');  // keys for page mode
    RunOutcome o = RunWith(s);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, c.wantErr);
    if (c.outEndsWith) {
      EXPECT_TRUE(o.out.ends_with(c.wantOut)) << o.out;
    } else {
      EXPECT_EQ(o.out, c.wantOut);
    }
  }
}

TEST(EndToEndFailures, AClosedPipeEndsTheRunQuietly) {
  // As any filter: SIGPIPE ends it; with SIGPIPE ignored, the failed write ends it. Either
  // way nothing is said.
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE as usual");
    RunSetup s;
    s.args = {"A:"};
    s.env = {kFloppy};
    s.out = Stream::ClosedPipe;
    if (ignored) s.ignoredSignals = {SIGPIPE};
    RunOutcome o = RunWith(s);
    EXPECT_FALSE(o.timedOut);
    if (ignored) {
      EXPECT_EQ(o.status, 1);
    } else {
      EXPECT_EQ(o.signal, SIGPIPE);
    }
    EXPECT_EQ(o.err, "");
  }
}

TEST(EndToEndFailures, AFifoWhoseReaderLeavesIsAFailedOutputFile) {
  // The reader takes a little of the dump and goes; the rest cannot be written. As for
  // standard output, SIGPIPE ends zonpel quietly unless it is ignored.
  for (bool ignored : {true, false}) {
    SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE as usual");
    ScratchDirectory dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread reader([&] {
      int fd = open(fifo.c_str(), O_RDONLY);
      char some[100];
      if (fd >= 0 && read(fd, some, sizeof some) < 0) ADD_FAILURE() << "no dump in the FIFO";
      if (fd >= 0) close(fd);
    });
    RunSetup s;
    s.args = {"A:", "-F" + fifo};
    s.env = {kFloppy};
    if (ignored) s.ignoredSignals = {SIGPIPE};
    RunOutcome o = RunWith(s);
    int release = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // in case zonpel never opened it
    if (release >= 0) close(release);
    reader.join();
    if (ignored) {
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(o.out, kCannotWriteFile);
      EXPECT_EQ(o.err, "zonpel: " + fifo + ": cannot write: Broken pipe\n");
    } else {
      EXPECT_EQ(o.signal, SIGPIPE);
      EXPECT_EQ(o.out + o.err, "");
    }
  }
}

// Makes dir immutable, so that not even root can create a file in it; false when the file
// system cannot.
bool MakeImmutable(const std::string& dir, bool on) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

TEST(EndToEndFailures, AnOutputFileThatCannotBeCreatedSaysWhy) {
  ScratchDirectory dir;
  ASSERT_EQ(mkdir(dir.File("locked").c_str(), 0755), 0);
  struct Case {
    const char* name;
    std::string file, reason;
  };
  std::vector<Case> cases = {
      {"no such directory", "none/OUT.TXT",
       "none/OUT.TXT: cannot create the output file: "
       "No such file or directory"},
      {"a directory", "locked", "locked: cannot create the output file: Is a directory"},
  };
  // Root may write into a directory without write permission, but not into an immutable
  // one.
  bool locked = MakeImmutable(dir.File("locked"), true);
  if (locked) {
    cases.push_back({"a directory that takes no new file", "locked/OUT.TXT",
                     "locked/OUT.TXT: cannot create the output file: Operation not permitted"});
  } else {
    std::cout << "[ SKIPPED  ] no immutable directory on this file system\n";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunSetup s;
    s.args = {"A:", "-F" + c.file};
    s.env = {kFloppy};
    s.cwd = dir.Path();
    RunOutcome o = RunWith(s);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, kCannotCreateBytes);
    EXPECT_EQ(o.err, "zonpel: " + c.reason + "\n");
  }
  if (locked) MakeImmutable(dir.File("locked"), false);
}

TEST(EndToEndFailures, ClosedStandardDescriptorsNeverBecomeTheOutputFile) {
  ScratchDirectory dir;
  RunSetup plain;
  plain.args = {"A:", "-L1", "-P", "-Fplain.dmp"};
  plain.env = {kFloppy};
  plain.cwd = dir.Path();
  ASSERT_EQ(RunWith(plain).status, 0);
  const std::vector<uint8_t> expected = ReadWholeFile(dir.File("plain.dmp"));
  ASSERT_FALSE(expected.empty());

  // Standard output closed: the prompts and fillers must not land in the file. Standard
  // error closed while standard output fails: its line must not land there either.
  struct Case {
    const char* name;
    bool stdinClosed;
    Stream out, err;
    int status;  // 1: the failed prompt ended the dump after the first page
  };
  const Case cases[] = {
      {"standard output closed", false, Stream::Closed, Stream::Captured, 0},
      {"all three closed", true, Stream::Closed, Stream::Closed, 0},
      {"standard error closed, standard output full", false, Stream::Path, Stream::Closed, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunSetup s = plain;
    s.args.back() = "-Fx.dmp";
    s.stdinClosed = c.stdinClosed;
    s.out = c.out;
    s.outPath = "/dev/full";
    s.err = c.err;
    RunOutcome o = RunWith(s);
    EXPECT_EQ(o.status, c.status);
    std::vector<uint8_t> file = ReadWholeFile(dir.File("x.dmp"));
    if (c.status == 0) {
      EXPECT_EQ(file, expected);
    } else {
      ASSERT_FALSE(file.empty());
      ASSERT_LT(file.size(), expected.size());
      EXPECT_TRUE(std::equal(file.begin(), file.end(), expected.begin()));
    }
  }
}

// Small images made for the causes that the fixtures do not show.
struct RefusalImages {
  ScratchDirectory dir;
  RefusalImages() {
    WriteFileText(dir.File("empty.img"), "");
    WriteFileText(dir.File("short.img"), std::string(100, '\xF6'));
    // An ISO 9660 volume descriptor in its usual place, nothing else.
    std::string iso(34816, '\0');
    iso.replace(32769, 5, "CD001");
    WriteFileText(dir.File("disc.iso"), iso);
    // An MBR with one Linux partition.
    std::string mbr(65536, '\0');
    const char entry[16] = {0, 0, 0, 0, '\x83', 0, 0, 0, 1, 0, 0, 0, 127, 0, 0, 0};
    mbr.replace(446, 16, entry, 16);
    mbr[510] = '\x55', mbr[511] = '\xAA';
    WriteFileText(dir.File("linux.img"), mbr);
    // A PC-98 hard disk: an IPL in sector 0, one MS-DOS partition in the table of sector 1.
    std::string pc98(65536, '\0');
    const char pc98Entry[32] = {'\xA0', '\xA1', 0,   0,   0,   0,   1,   0,   0,   0,   1,
                                0,      0,      0,   100, 0,   'M', 'S', '-', 'D', 'O', 'S',
                                ' ',    '6',    '.', '2', '0', ' ', ' ', ' ', ' ', ' '};
    pc98.replace(0, 4, "\xEB\x0A\x90\x90");
    pc98.replace(512, 32, pc98Entry, 32);
    WriteFileText(dir.File("pc98.hdd"), pc98);
    mkdir(dir.File("directory").c_str(), 0700);
  }
};

TEST(EndToEndFailures, EveryRefusalSaysWhyOnStandardError) {
  RefusalImages images;
  auto at = [&](const std::string& name) { return images.dir.File(name); };
  const std::string floppy = FixturePath("floppy144.img");
  const std::string disk = FixturePath("partitioned.img");
  const std::string noFat = " holds no valid FAT boot sector";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string err;
  };
  std::vector<Case> cases = {
      {"not set", {"Q:"}, {kFloppy}, "Q: ZONPEL_DRIVE_Q is not set"},
      {"set to nothing", {"A:"}, {"ZONPEL_DRIVE_A="}, "A: ZONPEL_DRIVE_A is empty"},
      {"no such file",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + at("none.img")},
       "A: cannot open " + at("none.img") + ": No such file or directory"},
      {"a directory",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + at("directory")},
       "A: " + at("directory") + " is a directory, not a disk image"},
      {"a character device",
       {"A:"},
       {"ZONPEL_DRIVE_A=/dev/zero"},
       "A: /dev/zero is neither an image file nor a block device"},
      {"an empty file",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + at("empty.img")},
       "A: sector 0 of " + at("empty.img") + " cannot be read: past the end of the image"},
      {"shorter than a sector",
       {"A:", "-D"},
       {"ZONPEL_DRIVE_A=" + at("short.img")},
       "A: sector 0 of " + at("short.img") +
           " cannot be read: the image holds only part of the sector"},
      {"an ISO image",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + at("disc.iso")},
       "A: " + at("disc.iso") + noFat + " (it looks like an ISO 9660 image); -G dumps it anyway"},
      {"an MBR with no FAT partition",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + at("linux.img")},
       "A: " + at("linux.img") + noFat +
           " (it looks like a disk whose partition table names no FAT partition); -G dumps it "
           "anyway"},
      {"a PC-98 table",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + at("pc98.hdd")},
       "A: " + at("pc98.hdd") + noFat +
           " (it looks like a PC-98 hard disk with its partition table in sector 1); -G dumps it "
           "anyway"},
      {"a partition that is not there",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + disk, "ZONPEL_PARTITION_A=4"},
       "A: " + disk + ": partition 4 does not exist"},
      {"a partition that is not FAT",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + disk, "ZONPEL_PARTITION_A=1"},
       "A: partition 1 of " + disk + noFat + "; -G dumps it anyway"},
      {"sectors above 2048 bytes",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + FixturePath("sector4096.img")},
       "A: its sectors of 4096 bytes are larger than the 2048 bytes that zonpel can dump"},
      {"a partition number out of range",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + disk, "ZONPEL_PARTITION_A=69"},
       "A: ZONPEL_PARTITION_A=69: not a partition number from 1 to 68"},
      {"a sector size that is no number",
       {"A:", "-G"},
       {kFloppy, "ZONPEL_SECTOR_SIZE_A=0x200"},
       "A: ZONPEL_SECTOR_SIZE_A=0x200: not a number from 1 to 65535"},
      {"a sector size of 0",
       {"A:"},
       {kFloppy, "ZONPEL_SECTOR_SIZE_A=0"},
       "A: ZONPEL_SECTOR_SIZE_A=0: not a number from 1 to 65535"},
      {"a setting with bytes that are not printable",
       {"A:"},
       {kFloppy, "ZONPEL_SECTOR_SIZE_A=5\x1B[2J"},
       "A: ZONPEL_SECTOR_SIZE_A=5\\x1B[2J: not a number from 1 to 65535"},
      {"a drive word that is no letter",
       {"-P"},
       {kFloppy},
       "-P is not a drive: expected a drive letter, as in zonpel A:; see zonpel --help"},
      {"forced, not set", {"Q:", "-G"}, {}, "Q: ZONPEL_DRIVE_Q is not set"},
      {"forced, an empty file",
       {"A:", "-G", "-D"},
       {"ZONPEL_DRIVE_A=" + at("empty.img")},
       "A: sector 0 of " + at("empty.img") + " delivers nothing: past the end of the image"},
      {"a name in UTF-8, escaped in a locale that is neither UTF-8 nor Shift_JIS",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + at("d\xC3\xAFsk.img"), "LC_ALL=xx_ZONPEL.ISO-8859-1"},
       "A: cannot open " + at("d\\xC3\\xAFsk.img") + ": No such file or directory"},
  };
  // Root reads files whatever their mode; a write-only attribute of the kernel's is a file
  // that nobody may read.
  const std::string writeOnly = "/sys/bus/cpu/uevent";
  int probe = open(writeOnly.c_str(), O_RDONLY);
  if (probe < 0 && errno == EACCES) {
    cases.push_back({"permission denied",
                     {"A:"},
                     {"ZONPEL_DRIVE_A=" + writeOnly},
                     "A: cannot open " + writeOnly + ": Permission denied"});
  } else {
    std::cout << "[ SKIPPED  ] no file here that root may not read\n";
  }
  if (probe >= 0) close(probe);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunSetup s;
    s.args = c.args;
    s.env = c.env;
    RunOutcome o = RunWith(s);
    EXPECT_EQ(o.status, 1);
    // Standard output is what it always was: the forced probe's progress lines, then the
    // refusal.
    EXPECT_TRUE(o.out.ends_with(kCannotDumpBytes)) << o.out;
    if (c.args.size() < 3) {
      EXPECT_TRUE(o.out == kCannotDumpBytes);
    }
    EXPECT_EQ(o.err, "zonpel: " + c.err + "\n");
  }
}

TEST(EndToEndFailures, ALineInUtf8WhenTheConsoleIsUtf8) {
  ScratchDirectory dir;
  RunSetup s;
  s.args = {"A:"};
  s.env = {"ZONPEL_DRIVE_A=" + dir.File("d\xC3\xAFsk\x1B.img"), "ZONPEL_CONSOLE=utf8"};
  RunOutcome o = RunWith(s);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "zonpel: A: cannot open " + dir.File("d\xC3\xAFsk\\x1B.img") +
                       ": No such file or directory\n");
}

// What zonpel puts into its own lines from outside in UTF-8 (a path, the member names that
// an archive stores in UTF-8 or in Shift_JIS, a path of --map) is in the bytes of the
// stream's encoding: as it is in UTF-8 and in the C locale; converted in Shift_JIS, where a
// character that Shift_JIS lacks (é) is escaped; escaped in ASCII.
TEST(EndToEndFailures, NamesInZonpelsLinesAreInTheEncodingOfTheLocale) {
  ScratchDirectory dir;
  // 日本語-é.zip, a copy of names.zip, which holds SJISデ.IMG and ディスク.IMG.
  const std::string utf8Name = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E-\xC3\xA9";
  WriteWholeFile(dir.File(utf8Name + ".zip"), ReadWholeFile(FixturePath("archives/names.zip")));
  struct Case {
    std::vector<std::string> env;
    std::string name;  // 日本語-é
    std::string de;    // デ
    std::string disk;  // ディスク
  };
  const std::string utf8De = "\xE3\x83\x87";
  const std::string utf8Disk = "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF";
  const std::string sjisName = "\x93\xFA\x96\x7B\x8C\xEA-\\xC3\\xA9";
  const std::string sjisDisk = "\x83\x66\x83\x42\x83\x58\x83\x4E";
  const Case cases[] = {
      {{"LC_ALL=C.UTF-8"}, utf8Name, utf8De, utf8Disk},
      {{"LC_ALL=C"}, utf8Name, utf8De, utf8Disk},
      {{"LC_ALL=C", "ZONPEL_CONSOLE=sjis"}, sjisName, "\x83\x66", sjisDisk},
      {{"LC_ALL=xx_ZONPEL.SJIS"}, sjisName, "\x83\x66", sjisDisk},
      {{"LC_ALL=xx_ZONPEL.ISO-8859-1"},
       "\\xE6\\x97\\xA5\\xE6\\x9C\\xAC\\xE8\\xAA\\x9E-\\xC3\\xA9",
       "\\xE3\\x83\\x87",
       "\\xE3\\x83\\x87\\xE3\\x82\\xA3\\xE3\\x82\\xB9\\xE3\\x82\\xAF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.back());
    std::vector<std::string> env = c.env;
    env.push_back("ZONPEL_DRIVE_A=" + dir.File(utf8Name + ".zip"));
    ProgramRun dump = RunProgram({"A:"}, env, dir.Path());
    EXPECT_EQ(dump.status, 1);
    EXPECT_TRUE(dump.out == kCannotDumpBytes) << dump.out;
    EXPECT_EQ(dump.err, "zonpel: A: " + dir.File(c.name) +
                            ".zip: the zip archive holds 2 files; ZONPEL_MEMBER_A picks one:\n"
                            "zonpel: A:   SJIS" +
                            c.de + ".IMG\nzonpel: A:   " + c.disk + ".IMG\n");
    env.back() = "ZONPEL_DRIVE_A=" + FixturePath("map/map12.img");
    ProgramRun map = RunProgram({"--map", "A:", "/" + utf8Name + ".TXT"}, env, dir.Path());
    EXPECT_EQ(map.status, 1);
    EXPECT_EQ(map.out, "");
    EXPECT_EQ(map.err, "zonpel: A: /" + c.name + ".TXT: no such file or directory on the drive\n");
  }
}

TEST(EndToEndFailures, ADumpThatAFailedReadEndsSaysWhereAndWhy) {
  const std::string floppy = FixturePath("floppy144.img");
  const std::string damaged = "ZONPEL_DRIVE_A=" + FixturePath("damaged.d88");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string err;  // "" when the dump runs to the end of its range
  };
  const Case cases[] = {
      {"to the end of the range", {"A:", "-B0B3E", "-L2"}, {kFloppy}, ""},
      {"past the end of the image",
       {"A:", "-B0B3E", "-L4"},
       {kFloppy},
       "A: the dump stops at sector 0B40: past the end of the image"},
      {"the last sector cut short",
       {"A:", "-B0B3E", "-L4"},
       {"ZONPEL_DRIVE_A=" + FixturePath("truncated.img")},
       "A: the dump stops at sector 0B3F: the image holds only part of the sector"},
      {"a CRC error stored in the image",
       {"A:", "-L8"},
       {damaged},
       "A: the dump stops at sector 0003: the image stores a CRC error in its data"},
      {"forced, no address mark",
       {"A:", "-L8", "-G"},
       {damaged},
       "A: the dump stops at sector 0005: the image stores controller status 0xE0 for it"},
      {"sectors larger than the buffer",
       {"A:"},
       {kFloppy, "ZONPEL_SECTOR_SIZE_A=4096"},
       "A: the dump stops at sector 0000: the sector is larger than the 2048-byte buffer"},
      {"a drive index past Z",
       {"`:"},
       {kFloppy},
       "`: names the current drive only for its summary (-D): a dump reads drive index 255, "
       "which does not exist, so nothing is dumped; see zonpel --help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunSetup s;
    s.args = c.args;
    s.env = c.env;
    RunOutcome o = RunWith(s);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out.find("zonpel"), std::string::npos);
    EXPECT_EQ(o.err, c.err.empty() ? "" : "zonpel: " + c.err + "\n");
  }
}

TEST(EndToEndFailures, ADeviceErrorIsNamed) {
  // Loop devices whose backing files are cut after the devices were set up (and before
  // anything was read through them): reads past the cut fail in the device with EIO.
  ScratchDirectory dir;
  const std::vector<uint8_t> floppy = ReadWholeFile(FixturePath("floppy144.img"));
  WriteWholeFile(dir.File("cut.img"), floppy);
  WriteWholeFile(dir.File("gone.img"), floppy);
  LoopDevice cut(dir.File("cut.img"), 512), gone(dir.File("gone.img"), 512);
  if (cut.Path().empty() || gone.Path().empty()) {
    GTEST_SKIP() << "no loop device can be set up here";
  }
  ASSERT_EQ(truncate(dir.File("cut.img").c_str(), 1 << 20), 0);
  ASSERT_EQ(truncate(dir.File("gone.img").c_str(), 0), 0);

  RunSetup s;
  s.args = {"A:", "-B07FE", "-L4"};
  s.env = {"ZONPEL_DRIVE_A=" + cut.Path()};
  RunOutcome o = RunWith(s);
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find(" 0FFC00 "), std::string::npos);  // sector 0x7FE was dumped
  EXPECT_EQ(o.err, "zonpel: A: the dump stops at sector 0800: Input/output error\n");

  s.args = {"A:"};
  s.env = {"ZONPEL_DRIVE_A=" + gone.Path()};
  o = RunWith(s);
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(o.out == kCannotDumpBytes);
  EXPECT_EQ(o.err,
            "zonpel: A: sector 0 of " + gone.Path() + " cannot be read: Input/output error\n");
}

}  // namespace
}  // namespace zonpel::testing
