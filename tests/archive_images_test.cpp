// The program end to end over images as users receive them: compressed, archived, through
// a pipe or a FIFO. Each dumps exactly as the plain image; what cannot be an image gives no
// drive and its reason on standard error; the temporary copy is gone however zonpel ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fake_dos.h"
#include "host_linux/temp_copy.h"
#include "host_linux/unpack.h"
#include "host_drive_fixture.h"
#include "run_program.h"

namespace zonpel::testing {
namespace {

using namespace std::chrono_literals;

std::string Packed(const std::string& name) { return FixturePath("archives/" + name); }

bool IsEmptyDirectory(const std::string& path) {
  return std::filesystem::is_directory(path) && std::filesystem::is_empty(path);
}

// Runs the program on drive A: over path with TMPDIR a fresh directory, which must hold
// nothing afterwards.
ProgramRun RunOn(const std::string& path, std::vector<std::string> args,
                 std::vector<std::string> env = {}) {
  ScratchDirectory dir, tmp;
  env.push_back("ZONPEL_DRIVE_A=" + path);
  env.push_back("TMPDIR=" + tmp.Path());
  ProgramRun run = RunProgram(std::move(args), std::move(env), dir.Path());
  EXPECT_TRUE(IsEmptyDirectory(tmp.Path())) << path;
  EXPECT_TRUE(IsEmptyDirectory(dir.Path())) << path;
  return run;
}

// A child process of the program with standard input and output as given; killed and
// reaped at the end of the test at the latest.
class Child {
 public:
  // With smallTmpfs, the child mounts a tmpfs of 64 KiB there in a mount namespace of its
  // own, which ends with it, and exits with kNoMount when it cannot. With addressSpace, the
  // child's address space is limited to that many bytes.
  Child(std::vector<std::string> args, std::vector<std::string> env, int in, int out, int err = -1,
        const std::string& smallTmpfs = "", rlim_t addressSpace = 0) {
    ForZonpel(args, env);
    CStrings argv(args), envp(env);
    pid_ = fork();
    if (pid_ == 0) {
      if (!smallTmpfs.empty() && (unshare(CLONE_NEWNS) != 0 ||
                                  mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                                  mount("zonpel-test", smallTmpfs.c_str(), "tmpfs",
                                        MS_NOSUID | MS_NODEV, "size=64k") != 0)) {
        _exit(kNoMount);
      }
      const rlimit limit = {addressSpace, addressSpace};
      if (addressSpace != 0 && setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
      if (err < 0) err = open("/dev/null", O_WRONLY);
      if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
      execve(argv.ptrs[0], argv.ptrs.data(), envp.ptrs.data());
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t Pid() const { return pid_; }
  static constexpr int kNoMount = 126;

  // The wait status once the child ends within 20 seconds, else -1 (it is then killed).
  int Wait() {
    for (auto until = std::chrono::steady_clock::now() + 20s;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(10ms)) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
};

// Writes bytes into a pipe's write end (owned, closed at the end) or a FIFO, from a thread
// of its own; a FIFO that no reader opens within 20 seconds is given up.
class Writer {
 public:
  Writer(int fd, std::string fifo, std::vector<uint8_t> bytes)
      : thread_([fd, fifo = std::move(fifo), bytes = std::move(bytes)]() mutable {
          for (auto until = std::chrono::steady_clock::now() + 20s;
               fd < 0 && std::chrono::steady_clock::now() < until;
               std::this_thread::sleep_for(10ms)) {
            fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          }
          if (fd < 0) return;
          fcntl(fd, F_SETFL, 0);
          signal(SIGPIPE, SIG_IGN);
          size_t done = 0;
          while (done < bytes.size()) {
            ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
          }
          close(fd);
        }) {}
  ~Writer() { thread_.join(); }

 private:
  std::thread thread_;
};

// Runs the program with drive A: a FIFO or standard input (named stdinName), a pipe, that
// bytes arrive through.
ProgramRun RunThroughStream(bool fifo, const std::vector<uint8_t>& bytes,
                            std::vector<std::string> args, std::vector<std::string> env = {},
                            const std::string& stdinName = "/dev/stdin") {
  ScratchDirectory dir, tmp;
  const std::string path = dir.File("stream");
  int in = -1, pipeWrite = -1;
  if (fifo) {
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  } else {
    int ends[2];
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    in = ends[0];
    pipeWrite = ends[1];
  }
  env.push_back("ZONPEL_DRIVE_A=" + (fifo ? path : stdinName));
  env.push_back("TMPDIR=" + tmp.Path());
  const std::string outPath = dir.File("out");
  int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ProgramRun run;
  {
    // The writer goes last, after the program is killed and reaped, should it hang.
    Writer writer(pipeWrite, fifo ? path : "", bytes);
    Child child(std::move(args), std::move(env), in, out);
    // The program holds the read end now: the writer must see the pipe close when it ends.
    close(in);
    close(out);
    int status = child.Wait();
    run.status = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<uint8_t> text = ReadWholeFile(outPath);
  run.out.assign(text.begin(), text.end());
  EXPECT_TRUE(IsEmptyDirectory(tmp.Path()));
  return run;
}

TEST(ArchiveImagesTest, PackedImagesDumpLikeThePlainImage) {
  struct Case {
    const char* packed;
    const char* plain;
    const char* member;  // ZONPEL_MEMBER_A, or nullptr
  };
  const Case cases[] = {
      {"archives/floppy144.img.gz", "floppy144.img", nullptr},
      {"archives/floppy144.img.xz", "floppy144.img", nullptr},
      {"archives/floppy144.img.bz2", "floppy144.img", nullptr},
      {"archives/floppy144.img.zst", "floppy144.img", nullptr},
      {"archives/floppy144.d88.zip", "floppy144.d88", nullptr},
      {"archives/floppy144.fdi.7z", "floppy144.fdi", nullptr},
      {"archives/disk160.lzh", "archives/disk160.img", nullptr},
      {"archives/disk160.tar", "archives/disk160.img", nullptr},
      {"archives/disk160.tar.xz", "archives/disk160.img", nullptr},
      {"archives/two.zip", "floppy720.img", "floppy720.img"},
      {"archives/two.zip", "floppy144.img", "./floppy144.img"},
      // "ディスク.IMG", the name that the archive holds in Shift_JIS, asked for in UTF-8.
      {"archives/two.lzh", "archives/disk160.img",
       "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.IMG"},
      // Made by jlha (its one member named in Shift_JIS), stored by zip and lha.
      {"archives/jlha.lzh", "archives/disk160.img", nullptr},
      {"archives/stored.zip", "archives/disk160.img", nullptr},
      {"archives/stored.lzh", "archives/disk160.img", nullptr},
      // "SJISデ.IMG", stored by Debian's zip as its Shift_JIS bytes, asked for by those
      // bytes and in UTF-8.
      {"archives/names.zip", "archives/disk160.img", "SJIS\x83\x66.IMG"},
      {"archives/names.zip", "archives/disk160.img", "SJIS\xE3\x83\x87.IMG"},
      // Nested: the member named in the tar inside the gzip stream; a .gz in a zip; a .gz
      // in a .gz; a .gz with zeros after its end.
      {"archives/two.tar.gz", "floppy720.img", "floppy720.img"},
      {"archives/nested.zip", "floppy144.img", nullptr},
      {"archives/floppy144.img.gz.gz", "floppy144.img", nullptr},
      {"archives/padded.gz", "floppy144.img", nullptr},
      // Eight levels, the most unpacked.
      {"archives/eight-levels.gz", "floppy144.img", nullptr},
      // Two members named DISK.IMG, picked by their number; a name that only one has.
      {"archives/same-names.tar.gz", "archives/disk160.img", "DISK.IMG#1"},
      {"archives/same-names.tar.gz", "floppy720.img", "DISK.IMG#2"},
      {"archives/same-names.tar.gz", "floppy720.img", "./DISK.IMG#2"},
      {"archives/same-names.tar.gz", "archives/disk160.img", "OTHER.IMG"},
      {"archives/same-names.tar.gz", "archives/disk160.img", "OTHER.IMG#1"},
  };
  const std::vector<std::vector<std::string>> commands = {{"A:"}, {"A:", "-D"}};
  std::map<std::string, ProgramRun> plains;  // each plain image's run, by image and command
  for (const Case& c : cases) {
    for (const auto& command : commands) {
      std::vector<std::string> env;
      if (c.member != nullptr) env.push_back(std::string("ZONPEL_MEMBER_A=") + c.member);
      const std::string key = std::string(c.plain) + " " + command.back();
      if (plains.count(key) == 0) plains[key] = RunOn(FixturePath(c.plain), command);
      const ProgramRun& plain = plains[key];
      ProgramRun packed = RunOn(FixturePath(c.packed), command, env);
      std::string what = std::string(c.packed) + " " + command.back();
      EXPECT_EQ(plain.status, 0) << what;
      EXPECT_FALSE(plain.out.empty()) << what;
      EXPECT_EQ(packed.status, plain.status) << what;
      EXPECT_TRUE(packed.out == plain.out) << what;  // the whole dump, byte for byte
      EXPECT_EQ(packed.err, "") << what;
    }
  }
}

TEST(ArchiveImagesTest, WhatIsNoImageGivesNoDriveAndSaysWhy) {
  struct Case {
    const char* file;
    const char* member;               // ZONPEL_MEMBER_A, or nullptr
    std::vector<std::string> reason;  // the lines of standard error, each a part of one
  };
  const Case cases[] = {
      {"archives/two.zip",
       nullptr,
       {"two.zip: the zip archive holds 2 files; ZONPEL_MEMBER_A picks one:",
        "A:   floppy144.img\n", "A:   floppy720.img\n"}},
      {"archives/two.zip",
       "floppy.img",
       {"two.zip: the zip archive holds no file named by ZONPEL_MEMBER_A; it holds:",
        "  floppy144.img", "  floppy720.img"}},
      {"archives/two.lzh",
       nullptr,
       {"holds 2 files", "  DISK.IMG",
        "  \xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.IMG"}},  // ディスク.IMG, in UTF-8
      // Names as Debian's zip stores them, without the UTF-8 flag, listed in UTF-8:
      // "SJISデ.IMG" (stored in Shift_JIS) and "ディスク.IMG".
      {"archives/names.zip",
       nullptr,
       {"names.zip: the zip archive holds 2 files", "A:   SJIS\xE3\x83\x87.IMG\n",
        "A:   \xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.IMG\n"}},
      // The first level that holds several files is the one that ZONPEL_MEMBER_A picks in.
      {"archives/two.tar.gz",
       nullptr,
       {"two.tar.gz: the tar archive holds 2 files; ZONPEL_MEMBER_A picks one:",
        "A:   disk160.img\n", "A:   floppy720.img\n"}},
      {"archives/nested.zip",
       "floppy.img",
       {"nested.zip: the zip archive holds no file named by ZONPEL_MEMBER_A; it holds:",
        "A:   floppy144.img.gz\n"}},
      {"archives/empty.zip", nullptr, {"empty.zip: the zip archive holds no file"}},
      {"archives/encrypted.zip",
       nullptr,
       {"member floppy144.img is encrypted, and zonpel reads no encrypted members"}},
      {"archives/encrypted.7z",
       nullptr,
       {"member floppy144.img is encrypted, and zonpel reads no encrypted members"}},
      {"archives/encrypted-names.7z", nullptr, {"cannot read the 7z archive: ", "encrypted"}},
      {"archives/truncated.zip",
       nullptr,
       {"cannot read member floppy144.d88 of the zip archive: "}},
      {"archives/truncated.xz", nullptr, {"cannot read the xz stream: "}},
      // A changed byte that the gzip reader lets through: the CRC and size tell.
      {"archives/damaged.gz",
       nullptr,
       {"damaged.gz: cannot read the gzip stream: its data does not match its CRC and size"}},
      {"archives/floppy144.img.gz",
       "floppy144.img",
       {"ZONPEL_MEMBER_A names a member, but the gzip stream holds one file without a name"}},
      {"floppy144.img",
       "floppy144.img",
       {"ZONPEL_MEMBER_A names a member, but the image is not an archive"}},
      // Nine levels: refused with the bound, never dumped as a raw disk.
      {"archives/nine-levels.gz",
       nullptr,
       {"nine-levels.gz: cannot read the gzip stream: it holds a gzip stream at level 9, and "
        "zonpel unpacks 8 levels at most\n"}},
      // Two members of one name: listed apart, by the number that picks each.
      {"archives/same-names.tar.gz",
       nullptr,
       {"the tar archive holds 3 files; ZONPEL_MEMBER_A picks one:", "A:   DISK.IMG#1\n",
        "A:   DISK.IMG#2\n", "A:   OTHER.IMG\n"}},
      {"archives/same-names.tar.gz",
       "DISK.IMG",
       {"the tar archive holds 2 files named DISK.IMG; ZONPEL_MEMBER_A=DISK.IMG#2 picks the "
        "second of them, and so on; it holds:\n",
        "A:   DISK.IMG#1\n", "A:   DISK.IMG#2\n", "A:   OTHER.IMG\n"}},
      {"archives/same-names.tar.gz",
       "DISK.IMG#3",
       {"holds no file named by ZONPEL_MEMBER_A; it holds:\n", "A:   DISK.IMG#1\n",
        "A:   DISK.IMG#2\n", "A:   OTHER.IMG\n"}},
      {"archives/same-names.tar.gz", "DISK.IMG#0", {"holds no file named by ZONPEL_MEMBER_A"}},
  };
  // What the program prints for a drive that does not exist.
  ProgramRun none = RunOn("", {"A:"});
  for (const Case& c : cases) {
    std::vector<std::string> env;
    if (c.member != nullptr) env.push_back(std::string("ZONPEL_MEMBER_A=") + c.member);
    ProgramRun run = RunOn(FixturePath(c.file), {"A:"}, env);
    EXPECT_EQ(run.status, none.status) << c.file;
    EXPECT_TRUE(run.out == none.out) << c.file;
    EXPECT_EQ(run.err.rfind("zonpel: A: ", 0), 0u) << c.file << ": " << run.err;
    size_t at = 0;
    for (const std::string& part : c.reason) {
      size_t found = run.err.find(part, at);
      EXPECT_NE(found, std::string::npos) << c.file << ": " << part << " in " << run.err;
      if (found != std::string::npos) at = found + part.size();
    }
    EXPECT_EQ(run.err.back(), '\n') << c.file;
  }
}

// A member damaged in the archive gives no drive, and standard error gives libarchive's
// words: a CRC that does not match is only a warning to libarchive.
TEST(ArchiveImagesTest, ADamagedMemberIsNoDriveWithLibarchivesWords) {
  struct Case {
    const char* file;
    size_t at;  // the byte changed, in the member's data
    const char* reason;
  };
  const Case cases[] = {
      {"stored.zip", 20000, "cannot read member disk160.img of the zip archive: ZIP bad CRC: "},
      {"floppy144.d88.zip", 6000,
       "cannot read member floppy144.d88 of the zip archive: ZIP bad CRC: "},
      {"stored.lzh", 20000,
       "cannot read member disk160.img of the LZH archive: LHa data CRC error"},
      {"floppy144.img.zst", 300,
       "cannot read the zstd stream: Zstd decompression failed: Restored data doesn't match "
       "checksum"},
      {"floppy144.img.xz", 300, "cannot read the xz stream: it is damaged ("},
  };
  ProgramRun none = RunOn("", {"A:"});
  for (const Case& c : cases) {
    ScratchDirectory dir;
    std::vector<uint8_t> bytes = ReadWholeFile(Packed(c.file));
    bytes[c.at] ^= 0x5A;
    WriteWholeFile(dir.File(c.file), bytes);
    ProgramRun run = RunOn(dir.File(c.file), {"A:", "-D"});
    EXPECT_EQ(run.status, none.status) << c.file;
    EXPECT_TRUE(run.out == none.out) << c.file;
    EXPECT_EQ(run.err.rfind("zonpel: A: " + dir.File(c.file) + ": " + c.reason, 0), 0u)
        << c.file << ": " << run.err;
  }
}

// A D88 whose disk name starts "MZ" (as Sharp MZ disks do) is the disk, even with an LZH
// archive in its first sector that a self-extracting archive would hold.
TEST(ArchiveImagesTest, AD88NamedLikeAProgramIsTheDisk) {
  std::vector<uint8_t> d88 = ReadWholeFile(FixturePath("floppy144.d88"));
  const std::vector<uint8_t> lzh = ReadWholeFile(Packed("two.lzh"));
  // The first sector's data: after the 688-byte header and its 16-byte sector header.
  const size_t data = 0x2B0 + 16;
  ASSERT_GT(d88.size(), data + 512);
  std::copy(lzh.begin() + 100, lzh.begin() + 400, d88.begin() + data + 100);
  std::copy(lzh.begin(), lzh.begin() + 90, d88.begin() + data);
  ScratchDirectory dir;
  d88[0] = 'X';
  d88[1] = 'Y';
  WriteWholeFile(dir.File("named.d88"), d88);
  d88[0] = 'M';
  d88[1] = 'Z';
  WriteWholeFile(dir.File("mz.d88"), d88);
  ProgramRun named = RunOn(dir.File("named.d88"), {"A:", "-D", "-G"});
  ProgramRun mz = RunOn(dir.File("mz.d88"), {"A:", "-D", "-G"});
  EXPECT_EQ(mz.status, named.status);
  EXPECT_TRUE(mz.out == named.out);
  EXPECT_EQ(mz.err, named.err);
  EXPECT_FALSE(mz.out.empty());
}

// A sparse member whose hole is far longer than what the reader keeps of a stream (1 GiB,
// made by tar) is read with the memory of any other: the hole is never held in memory.
TEST(ArchiveImagesTest, ASparseMemberWithALongHoleNeedsNoMemoryForIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
#endif
  ScratchDirectory dir, tmp;
  const std::string outPath = dir.File("out"), errPath = dir.File("err");
  int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int status = -1;
  {
    Child child({"A:", "-G", "-L1"},
                {"ZONPEL_DRIVE_A=" + Packed("sparse.tar.gz"), "TMPDIR=" + tmp.Path()}, in, out, err,
                "", rlim_t{512} << 20);
    close(in);
    close(out);
    close(err);
    status = child.Wait();
  }
  const std::vector<uint8_t> text = ReadWholeFile(errPath);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << status << ": " << std::string(text.begin(), text.end());
  EXPECT_TRUE(text.empty());
  // The first sector, in the hole: zeros.
  const std::vector<uint8_t> dump = ReadWholeFile(outPath);
  EXPECT_NE(std::string(dump.begin(), dump.end())
                .find(" 0001F0   00 00 00 00 00 00 00 00   00 00 00 00 00 00 00 00"),
            std::string::npos);
  EXPECT_TRUE(IsEmptyDirectory(tmp.Path()));
}

TEST(ArchiveImagesTest, ImagesThatOnlyStartLikeAPackedFileStayImages) {
  // A D88 whose name begins "BZh9" or "PK", and a raw image that begins "MZ" as a
  // self-extracting archive would: each is the image it is.
  struct Case {
    const char* image;
    const char* start;
    bool sameDump;  // the bytes changed are not in a sector
  };
  const Case cases[] = {{"floppy144.d88", "BZh9", true},
                        {"floppy144.d88", "PK", true},
                        {"floppy144.img", "MZ", false}};
  for (const Case& c : cases) {
    ScratchDirectory dir;
    std::vector<uint8_t> bytes = ReadWholeFile(FixturePath(c.image));
    ProgramRun before = RunOn(FixturePath(c.image), {"A:", "-L2"});
    for (size_t i = 0; c.start[i] != '\0'; ++i) bytes[i] = static_cast<uint8_t>(c.start[i]);
    WriteWholeFile(dir.File("image"), bytes);
    ProgramRun run = RunOn(dir.File("image"), {"A:", "-L2"});
    EXPECT_EQ(run.status, 0) << c.start;
    EXPECT_EQ(run.err, "") << c.start;
    if (c.sameDump) {
      EXPECT_TRUE(run.out == before.out) << c.start;
    }
  }
}

TEST(ArchiveImagesTest, StreamsThroughAPipeOrAFifoAreImagesToo) {
  const std::vector<uint8_t> raw = ReadWholeFile(FixturePath("floppy144.img"));
  const std::vector<uint8_t> gz = ReadWholeFile(Packed("floppy144.img.gz"));
  const std::vector<uint8_t> d88 = ReadWholeFile(FixturePath("floppy144.d88"));
  ProgramRun plain = RunOn(FixturePath("floppy144.img"), {"A:", "-D"});
  ASSERT_EQ(plain.status, 0);
  for (bool fifo : {false, true}) {
    for (const auto* bytes : {&raw, &gz, &d88}) {
      ProgramRun run = RunThroughStream(fifo, *bytes, {"A:", "-D"});
      EXPECT_EQ(run.status, 0) << fifo;
      EXPECT_TRUE(run.out == plain.out) << fifo << " " << bytes->size();
    }
  }
  // "-" is standard input, as for every filter: a pipe, or a file given with <.
  for (const auto* bytes : {&raw, &gz}) {
    ProgramRun run = RunThroughStream(false, *bytes, {"A:", "-D"}, {}, "-");
    EXPECT_EQ(run.status, 0) << bytes->size();
    EXPECT_TRUE(run.out == plain.out) << bytes->size();
  }
  ScratchDirectory dir, tmp;
  const std::string file(raw.begin(), raw.end());
  ProgramRun given = RunProgram({"A:", "-D"}, {"ZONPEL_DRIVE_A=-", "TMPDIR=" + tmp.Path()},
                                dir.Path(), file);
  EXPECT_EQ(given.status, 0);
  EXPECT_TRUE(given.out == plain.out);
  EXPECT_TRUE(IsEmptyDirectory(tmp.Path()));
}

// A -F file that is the standard input the drive reads is the drive's image: refused before
// it is opened, so it keeps its bytes.
TEST(ArchiveImagesTest, StandardInputAsTheDriveIsNoOutputFile) {
  ScratchDirectory dir;
  const std::vector<uint8_t> raw = ReadWholeFile(FixturePath("floppy144.img"));
  const std::string image = dir.File("disk.img");
  WriteWholeFile(image, raw);
  // Standard input is the image itself, given by the shell.
  ProgramRun run = RunCommand({"/bin/sh", "-c", "exec \"$0\" A: -Fdisk.img <disk.img", ZONPEL_BINARY},
                              {"LC_ALL=C", "ZONPEL_DRIVE_A=-"}, dir.Path(), "", 20000);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the image of drive A:"), std::string::npos) << run.err;
  EXPECT_TRUE(ReadWholeFile(image) == raw);
}

// Drive A: over path (or over bytes through a FIFO, when given), with copies lowered to at
// most limit bytes: whether it is a drive, and what its refusal says. The copies go into a
// fresh folder, which must hold nothing afterwards.
struct LimitedDrive {
  bool exists = false;
  std::string err;
};

LimitedDrive OpenLimited(const std::string& path, uint64_t limit,
                         const std::vector<uint8_t>* bytes = nullptr) {
  ScratchDirectory dir, tmp;
  const std::string drivePath = bytes != nullptr ? dir.File("stream") : path;
  if (bytes != nullptr) {
    EXPECT_EQ(mkfifo(drivePath.c_str(), 0600), 0);
  }
  LimitedDrive drive;
  MemorySink errors;
  {
    // The writer goes last, after the drives have closed the FIFO.
    std::optional<Writer> writer;
    if (bytes != nullptr) writer.emplace(-1, drivePath, *bytes);
    auto drives = DrivesFrom({{"ZONPEL_DRIVE_A", drivePath}, {"TMPDIR", tmp.Path()}}, limit);
    drives->ReasonsIn({&errors, OwnEncoding::Utf8});
    drive.exists = drives->QueryDriveSpace(1).SectorsPerCluster != kNoSuchDrive;
    if (!drive.exists) drives->ExplainRefusal(0, Refusal::NoSuchDrive, 0);
  }
  drive.err = errors.bytes;
  EXPECT_TRUE(IsEmptyDirectory(tmp.Path())) << path;
  return drive;
}

TEST(ArchiveImagesTest, CopiesStopAtTheLimit) {
  // The limit is lowered for the test; a stream of exactly the limit is still taken.
  const std::vector<uint8_t> raw = ReadWholeFile(FixturePath("floppy144.img"));
  EXPECT_TRUE(OpenLimited("", raw.size(), &raw).exists);
  EXPECT_FALSE(OpenLimited("", raw.size() - 1, &raw).exists);

  // 64 MiB of zeros in 10 KiB, in a file and through a pipe.
  const LimitedDrive bomb = OpenLimited(Packed("bomb.xz"), 1048576);
  EXPECT_FALSE(bomb.exists);
  EXPECT_NE(bomb.err.find("the xz stream is larger than 1 MiB, more than zonpel copies; its "
                          "copy is removed"),
            std::string::npos)
      << bomb.err;
  const std::vector<uint8_t> packed = ReadWholeFile(Packed("bomb.xz"));
  EXPECT_FALSE(OpenLimited("", 1048576, &packed).exists);

  // The shipped limit takes an image that the lowered one refuses.
  EXPECT_TRUE(OpenLimited(Packed("floppy144.img.gz"), kCopyLimit).exists);
  EXPECT_FALSE(OpenLimited(Packed("floppy144.img.gz"), 100000).exists);
}

// The program itself reads no variable that lowers the limit: only tests set it.
TEST(ArchiveImagesTest, TheProgramKeepsItsOwnCopyLimit) {
  ProgramRun plain = RunOn(FixturePath("floppy144.img"), {"A:"});
  ProgramRun packed = RunOn(Packed("floppy144.img.gz"), {"A:"}, {"ZONPEL_TEST_COPY_LIMIT=100000"});
  EXPECT_EQ(packed.status, 0);
  EXPECT_TRUE(packed.out == plain.out);
}

TEST(ArchiveImagesTest, ATemporaryFileThatCannotBeMadeOrFilledSaysWhy) {
  ScratchDirectory dir;
  ProgramRun none = RunOn("", {"A:"});
  ProgramRun missing = RunProgram(
      {"A:"}, {"ZONPEL_DRIVE_A=" + Packed("floppy144.img.gz"), "TMPDIR=" + dir.File("gone")},
      dir.Path());
  EXPECT_TRUE(missing.out == none.out);
  EXPECT_NE(missing.err.find("floppy144.img.gz: cannot make a temporary file in " +
                             dir.File("gone") + ": No such file or directory\n"),
            std::string::npos)
      << missing.err;

  // 1 MiB that is no zeros, through a pipe, into a file system of 64 KiB.
  std::vector<uint8_t> bytes(1 << 20);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  ScratchDirectory small, capture;
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  const std::string errPath = capture.File("err");
  int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int status = -1;
  {
    Writer writer(ends[1], "", bytes);
    Child child({"A:"}, {"ZONPEL_DRIVE_A=/dev/stdin", "TMPDIR=" + small.Path()}, ends[0], out, err,
                small.Path());
    close(ends[0]);  // the program's alone, so that the writer stops when it ends
    close(out);
    close(err);
    status = child.Wait();
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == Child::kNoMount) {
    GTEST_SKIP() << "no tmpfs can be mounted here";
  }
  EXPECT_NE(status, -1);
  std::vector<uint8_t> text = ReadWholeFile(errPath);
  EXPECT_NE(std::string(text.begin(), text.end())
                .find("/dev/stdin: cannot write the temporary copy (No space left on device)\n"),
            std::string::npos);
}

// Whether the process holds a file open in directory: the nameless copy shows there in its
// descriptors as "DIRECTORY/#NUMBER (deleted)".
bool HoldsFileIn(pid_t pid, const std::string& directory) {
  std::error_code ignored;
  for (const auto& fd :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
    std::string target = std::filesystem::read_symlink(fd.path(), ignored).string();
    if (target.rfind(directory + "/", 0) == 0) return true;
  }
  return false;
}

TEST(ArchiveImagesTest, TheCopyIsGoneOnEveryWayOut) {
  enum class Way { End, Refusal, WriteFailure, Interrupt, Terminate, HangUp };
  struct Case {
    Way way;
    const char* image;
    int signal;  // sent while the program waits at its first page, or 0
    const char* out;
    int exitStatus;  // -1: ended by the signal
  };
  const Case cases[] = {
      {Way::End, "floppy144.img.gz", 0, "out", 0},
      {Way::Refusal, "two.zip", 0, "out", 1},
      {Way::WriteFailure, "floppy144.img.gz", 0, "/dev/full", 1},
      {Way::Interrupt, "floppy144.d88.zip", SIGINT, "out", 1},
      {Way::Terminate, "floppy144.d88.zip", SIGTERM, "out", -1},
      {Way::HangUp, "floppy144.d88.zip", SIGHUP, "out", -1},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir, tmp, images;
    const std::string what = std::to_string(static_cast<int>(c.way));
    WriteWholeFile(images.File(c.image), ReadWholeFile(Packed(c.image)));
    int keys[2];
    ASSERT_EQ(pipe2(keys, O_CLOEXEC), 0);  // no key ever comes
    std::string outPath = c.out[0] == '/' ? c.out : dir.File(c.out);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(out, 0);
    std::vector<std::string> args = {"A:"};
    if (c.signal != 0) args.push_back("-P");
    {
      Child child(args, {"ZONPEL_DRIVE_A=" + images.File(c.image), "TMPDIR=" + tmp.Path()}, keys[0],
                  out);
      if (c.signal != 0) {
        bool copied = false;
        for (auto until = std::chrono::steady_clock::now() + 20s;
             !copied && std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(10ms)) {
          copied = HoldsFileIn(child.Pid(), tmp.Path());
        }
        EXPECT_TRUE(copied) << what;
        EXPECT_TRUE(IsEmptyDirectory(tmp.Path())) << what;  // the copy has no name
        kill(child.Pid(), c.signal);
      }
      int status = child.Wait();
      ASSERT_NE(status, -1) << what;
      if (c.exitStatus >= 0) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitStatus) << what;
      } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << what;
      }
    }
    close(keys[0]);
    close(keys[1]);
    close(out);
    EXPECT_TRUE(IsEmptyDirectory(tmp.Path())) << what;
    // Nothing was written next to the image.
    size_t beside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(images.Path())) {
      EXPECT_EQ(entry.path().filename(), c.image) << what;
      ++beside;
    }
    EXPECT_EQ(beside, 1u) << what;
  }
}

// libarchive is loaded when a packed file first needs reading, never for a plain image.
TEST(ArchiveImagesTest, LibarchiveIsLoadedOnlyWhenAPackedFileIsRead) {
  struct Case {
    const char* file;
    bool loads;
  };
  const Case cases[] = {{"floppy144.img", false}, {"archives/floppy144.img.gz", true}};
  for (const Case& c : cases) {
    ProgramRun run = RunOn(FixturePath(c.file), {"A:", "-L1"}, {"LD_DEBUG=files"});
    EXPECT_EQ(run.status, 0) << c.file;
    EXPECT_EQ(run.err.find("file=libarchive.so.13 ") != std::string::npos, c.loads)
        << c.file << ": " << run.err;
  }
}

// Without a loadable libarchive a packed file gives no image, and the reason names the
// library and the package; a plain image needs no library at all.
TEST(ArchiveImagesTest, APackedFileWithoutLibarchiveIsRefusedWithTheReason) {
  struct Case {
    const char* file;
    const char* library;
    Unpacked what;
    std::vector<std::string> reason;  // parts of the reason, in order
  };
  const Case cases[] = {
      {"archives/floppy144.img.gz",
       "libzonpel-missing.so.13",
       Unpacked::Refused,
       {"libzonpel-missing.so.13 cannot be loaded (",
        "libzonpel-missing.so.13: ", "); install libarchive13"}},
      // A library by that name that is not libarchive.
      {"archives/two.zip",
       "libz.so.1",
       Unpacked::Refused,
       {"libz.so.1 has no archive_", "; install libarchive13"}},
      {"floppy144.img", "libzonpel-missing.so.13", Unpacked::NotPacked, {}},
  };
  ScratchDirectory tmp;
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = ReadWholeFile(FixturePath(c.file));
    ArchiveRequest request;
    request.Limit = 4 << 20;
    LinuxArchiveHost host(tmp.Path(), c.library);
    MemoryByteSource source(bytes.data(), bytes.size());
    ArchiveResult result = UnpackArchive(source, request, host);
    EXPECT_EQ(result.What, c.what) << c.file;
    EXPECT_FALSE(result.Image) << c.file;
    size_t at = 0;
    for (const std::string& part : c.reason) {
      size_t found = result.Reason.find(part, at);
      EXPECT_NE(found, std::string::npos) << c.file << ": " << part << " in " << result.Reason;
      if (found != std::string::npos) at = found + part.size();
    }
    EXPECT_EQ(result.Reason.empty(), c.reason.empty()) << c.file;
  }
  EXPECT_TRUE(IsEmptyDirectory(tmp.Path()));
}

}  // namespace
}  // namespace zonpel::testing
