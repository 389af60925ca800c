// The -F output file end to end: it is never allowed to replace a drive's own image, is
// made with the mode the user's umask leaves of 0666, and may be a FIFO or a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "host_drive_fixture.h"
#include "run_program.h"

namespace zonpel::testing {
namespace {

TEST(EndToEndOutputFile, NamingTheDrivesOwnImageLeavesTheImageWhole) {
  const std::vector<uint8_t> original = ReadWholeFile(FixturePath("floppy144.img"));
  ScratchDirectory dir;
  WriteWholeFile(dir.File("disk.img"), original);
  ASSERT_EQ(link(dir.File("disk.img").c_str(), dir.File("same.img").c_str()), 0);
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"same path", {"A:", "-Fdisk.img"}},
      {"another path to it", {"A:", "-F./disk.img", "-P"}},
      {"a hard link", {"A:", "-Fsame.img", "-D"}},
  };
  for (const auto& c : cases) {
    ProgramRun run = RunProgram(c.args, {"ZONPEL_DRIVE_A=" + dir.File("disk.img")}, dir.Path());
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, kCannotCreateBytes) << c.name;
    EXPECT_EQ(run.err, "zonpel: " + c.args[1].substr(2) +
                           ": cannot create the output file: the image of drive A:, which the "
                           "dump would destroy\n")
        << c.name;
    EXPECT_EQ(ReadWholeFile(dir.File("disk.img")), original) << c.name;
  }
}

TEST(EndToEndOutputFile, AnotherFileGetsWhatStandardOutputWouldHaveShown) {
  ScratchDirectory dir;
  const std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + FixturePath("floppy144.img")};
  ProgramRun plain = RunProgram({"A:", "-L1"}, env, dir.Path());
  ProgramRun toFile = RunProgram({"A:", "-L1", "-Fout.dmp"}, env, dir.Path());
  EXPECT_EQ(toFile.status, 0);
  EXPECT_EQ(toFile.out, "");
  const std::vector<uint8_t> file = ReadWholeFile(dir.File("out.dmp"));
  EXPECT_EQ(std::string(file.begin(), file.end()), plain.out);
}

TEST(EndToEndOutputFile, NeverABlockDeviceNorTheFileBehindALoopDrive) {
  const std::vector<uint8_t> original = ReadWholeFile(FixturePath("floppy144.img"));
  ScratchDirectory dir;
  WriteWholeFile(dir.File("disk.img"), original);
  WriteWholeFile(dir.File("other.img"), original);
  // A name of the file that the loop device's record never held.
  ASSERT_EQ(link(dir.File("disk.img").c_str(), dir.File("linked.img").c_str()), 0);
  LoopDevice drive(dir.File("disk.img"), 512), other(dir.File("other.img"), 512);
  if (drive.Path().empty() || other.Path().empty()) {
    GTEST_SKIP() << "no loop device can be set up here";
  }
  const std::string blockDevice =
      ": cannot create the output file: a block device, and zonpel never writes onto a disk\n";
  const struct {
    const char* name;
    std::string file, err;
  } cases[] = {
      {"the loop device's backing file", dir.File("disk.img"),
       "zonpel: " + dir.File("disk.img") +
           ": cannot create the output file: the image of drive A:, which the dump would "
           "destroy\n"},
      {"the loop device's backing file by another name", dir.File("linked.img"),
       "zonpel: " + dir.File("linked.img") +
           ": cannot create the output file: the image of drive A:, which the dump would "
           "destroy\n"},
      {"the drive's device", drive.Path(), "zonpel: " + drive.Path() + blockDevice},
      {"a block device that is no drive", other.Path(), "zonpel: " + other.Path() + blockDevice},
  };
  for (const auto& c : cases) {
    ProgramRun run =
        RunProgram({"A:", "-L1", "-F" + c.file}, {"ZONPEL_DRIVE_A=" + drive.Path()}, dir.Path());
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, kCannotCreateBytes) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_TRUE(ReadWholeFile(dir.File("disk.img")) == original) << c.name;
    EXPECT_TRUE(ReadWholeFile(dir.File("other.img")) == original) << c.name;
  }
}

// The loop device's record of its file keeps a path, which a newline in it cuts: the
// device's own answer (device and inode) still finds the file behind the drive.
TEST(EndToEndOutputFile, TheFileBehindALoopDriveWhosePathHoldsANewline) {
  const std::vector<uint8_t> original = ReadWholeFile(FixturePath("floppy144.img"));
  ScratchDirectory dir;
  const std::string folder = dir.File("new\nline");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string image = folder + "/disk.img";
  WriteWholeFile(image, original);
  LoopDevice drive(image, 512);
  if (drive.Path().empty()) GTEST_SKIP() << "no loop device can be set up here";
  ProgramRun run =
      RunProgram({"A:", "-L1", "-F" + image}, {"ZONPEL_DRIVE_A=" + drive.Path()}, dir.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kCannotCreateBytes);
  EXPECT_NE(run.err.find(": cannot create the output file: the image of drive A:, which the "
                         "dump would destroy\n"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(ReadWholeFile(image) == original);
}

TEST(EndToEndOutputFile, CharacterDevicesFifosAndTerminalsStayOutputFiles) {
  ScratchDirectory dir;
  const std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + FixturePath("floppy144.img")};
  const std::string dump = RunProgram({"A:", "-L1"}, env, dir.Path()).out;
  ASSERT_FALSE(dump.empty());

  ProgramRun null = RunProgram({"A:", "-L1", "-F/dev/null"}, env, dir.Path());
  EXPECT_EQ(null.status, 0);
  EXPECT_EQ(null.out + null.err, "");

  // A FIFO: its reader gets the dump.
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  std::string fromFifo;
  std::thread reader([&] {
    int fd = open(dir.File("fifo").c_str(), O_RDONLY);
    if (fd >= 0) fromFifo = ReadToEnd(fd);
    if (fd >= 0) close(fd);
  });
  ProgramRun fifo = RunProgram({"A:", "-L1", "-F" + dir.File("fifo")}, env, dir.Path());
  // Should the program never have opened it, this lets the reader go.
  int release = open(dir.File("fifo").c_str(), O_WRONLY | O_NONBLOCK);
  if (release >= 0) close(release);
  reader.join();
  EXPECT_EQ(fifo.status, 0);
  EXPECT_EQ(fifo.err, "");
  EXPECT_TRUE(fromFifo == dump);

  // A terminal: the dump arrives at its other side (output processing off, so exactly).
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios raw = {};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  ProgramRun tty = RunProgram({"A:", "-L1", "-F" + std::string(ttyname(slave))}, env, dir.Path());
  close(slave);
  // Once the program and this side are closed, the terminal's other side reads to its end.
  std::string fromTerminal = ReadToEnd(master, 5000);
  close(master);
  EXPECT_EQ(tty.status, 0);
  EXPECT_EQ(tty.err, "");
  EXPECT_TRUE(fromTerminal == dump);
}

TEST(EndToEndOutputFile, NewFileHas0666LessTheUmask) {
  ScratchDirectory dir;
  const std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + FixturePath("floppy144.img")};
  for (mode_t mask : {0022, 0077, 0000, 0027, 0002}) {
    std::string name = "out" + std::to_string(mask) + ".dmp";
    mode_t saved = umask(mask);  // the program inherits it
    ProgramRun run = RunProgram({"A:", "-L1", "-F" + name}, env, dir.Path());
    umask(saved);
    EXPECT_EQ(run.status, 0) << mask;
    struct stat st = {};
    ASSERT_EQ(stat(dir.File(name).c_str(), &st), 0) << mask;
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
  }
}

// A drive on a block device (a loop device over an image file): an -F file that is neither
// the device nor the file behind it gets the dump as any other would.
TEST(EndToEndOutputFile, DriveOnABlockDeviceStillWritesAnyOtherFile) {
  ScratchDirectory dir;
  WriteWholeFile(dir.File("disk.img"), ReadWholeFile(FixturePath("floppy144.img")));
  LoopDevice loop(dir.File("disk.img"), 512);
  if (loop.Path().empty()) GTEST_SKIP() << "no loop device can be set up here";
  const std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + loop.Path()};
  ProgramRun plain = RunProgram({"A:", "-L1"}, env, dir.Path());
  ASSERT_EQ(plain.status, 0);
  ProgramRun other = RunProgram({"A:", "-L1", "-Fout.dmp"}, env, dir.Path());
  EXPECT_EQ(other.status, 0);
  EXPECT_EQ(other.out, "");
  EXPECT_EQ(other.err, "");
  const std::vector<uint8_t> file = ReadWholeFile(dir.File("out.dmp"));
  EXPECT_EQ(std::string(file.begin(), file.end()), plain.out);
}

}  // namespace
}  // namespace zonpel::testing
