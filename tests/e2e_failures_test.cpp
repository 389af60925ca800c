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
#include <vector>

#include "failing_run.h"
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
      {"standard output /dev/full, usage", {}, Stream::Path, "", stdoutFull},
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

}  // namespace
}  // namespace zonpel::testing
