// The -F file and what lies behind a drive, end to end with real loop devices and mounts: a
// loop device over a loop device over a file, a drive's file inside a loop-mounted file
// system image, one file seen through an overlay, all with and without /sys, and a block
// device that cannot be seen behind. Every mount is made in a mount namespace of the test's
// own, which ends with the test (however it ends), and every loop device detaches itself
// once nothing holds it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/loop.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "run_program.h"
#include "test_support.h"

namespace zonpel::testing {
namespace {

// A mount namespace of this thread's own, with nothing shared back: every mount made in it
// goes when it is left, or when the test process ends.
class MountNamespace {
 public:
  MountNamespace() {
    original_ = open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
    cwd_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (original_ < 0 || cwd_ < 0 || unshare(CLONE_NEWNS) != 0) return;
    entered_ = mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }
  ~MountNamespace() {
    if (original_ >= 0) {
      if (setns(original_, CLONE_NEWNS) != 0) ADD_FAILURE() << "cannot leave the namespace";
      close(original_);
    }
    if (cwd_ >= 0) {
      if (fchdir(cwd_) != 0) ADD_FAILURE() << "cannot return to the directory";
      close(cwd_);
    }
  }
  MountNamespace(const MountNamespace&) = delete;
  MountNamespace& operator=(const MountNamespace&) = delete;

  bool Entered() const { return entered_; }

  // /sys gone from this namespace, as in a chroot or a container that has none.
  bool HideSys() {
    if (umount2("/sys", MNT_DETACH) != 0 && errno != EINVAL) return false;
    return access("/sys/dev", F_OK) != 0;
  }

 private:
  int original_ = -1, cwd_ = -1;
  bool entered_ = false;
};

std::string Tool(const std::string& name) {
  for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
    std::string path = dir + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

bool Made(const std::vector<std::string>& args) {
  return !args[0].empty() &&
         RunCommand(args, {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"}, "/", "", 20000).status == 0;
}

const std::string kRefused =
    ": cannot create the output file: the image of drive A:, which the dump would destroy\n";

const std::string kCannotSeeBehind =
    ": cannot create the output file: it is not empty, and zonpel cannot work out what drive "
    "A:'s block device reads (is /sys mounted?)\n";

struct Row {
  std::string what;
  std::string drive;  // ZONPEL_DRIVE_A
  std::string file;   // -F
  bool refused;
  // Where it differs without /sys: the refusal's reason.
  std::string withoutSys = kRefused;
};

// Runs each row with and without /sys (where the machine can hide it): a refused -F file
// gets the refusal and stays as it was; another gets the dump.
void RunRows(MountNamespace& ns, const std::vector<Row>& rows, const std::string& cwd) {
  for (bool sys : {true, false}) {
    if (!sys && !ns.HideSys()) {
      std::cout << "[ SKIPPED ] /sys cannot be unmounted here: the rows without it\n";
      return;
    }
    for (const Row& row : rows) {
      const std::string how = row.what + (sys ? "" : ", no /sys");
      const std::vector<uint8_t> before = ReadWholeFile(row.file);
      ProgramRun run =
          RunProgram({"A:", "-L1", "-F" + row.file}, {"ZONPEL_DRIVE_A=" + row.drive}, cwd);
      if (row.refused) {
        EXPECT_EQ(run.status, 1) << how;
        EXPECT_EQ(run.out, kCannotCreateBytes) << how;
        EXPECT_EQ(run.err, "zonpel: " + row.file + (sys ? kRefused : row.withoutSys)) << how;
        EXPECT_TRUE(ReadWholeFile(row.file) == before) << how;
      } else {
        EXPECT_EQ(run.status, 0) << how << ": " << run.err;
        EXPECT_EQ(run.out + run.err, "") << how;
        ProgramRun plain = RunProgram({"A:", "-L1"}, {"ZONPEL_DRIVE_A=" + row.drive}, cwd);
        const std::vector<uint8_t> dumped = ReadWholeFile(row.file);
        EXPECT_EQ(std::string(dumped.begin(), dumped.end()), plain.out) << how;
      }
    }
  }
}

TEST(BehindTheDrive, ALoopDeviceOverALoopDeviceOverAFile) {
  ScratchDirectory dir;
  const std::vector<uint8_t> floppy = ReadWholeFile(FixturePath("floppy144.img"));
  WriteWholeFile(dir.File("disk.img"), floppy);
  WriteWholeFile(dir.File("other.img"), floppy);
  ASSERT_EQ(link(dir.File("disk.img").c_str(), dir.File("linked.img").c_str()), 0);
  LoopDevice under(dir.File("disk.img"), 512);
  if (under.Path().empty()) GTEST_SKIP() << "no loop device can be set up here";
  LoopDevice over(under.Path(), 512);
  if (over.Path().empty()) GTEST_SKIP() << "no loop device can be set up over another";
  MountNamespace ns;
  if (!ns.Entered()) GTEST_SKIP() << "no mount namespace can be made here";
  RunRows(ns,
          {{"the file under both", over.Path(), dir.File("disk.img"), true},
           {"that file by another name", over.Path(), dir.File("linked.img"), true},
           {"the file under a loop device alone", under.Path(), dir.File("disk.img"), true},
           {"a copy of it", over.Path(), dir.File("other.img"), false}},
          dir.Path());
}

// The drive's file lies in a file system whose image a loop device reads: writing that
// image destroys the drive as surely as writing the drive's file.
TEST(BehindTheDrive, TheImageOfTheFileSystemThatHoldsTheDrivesFile) {
  ScratchDirectory dir;
  const std::vector<uint8_t> floppy = ReadWholeFile(FixturePath("floppy144.img"));
  ASSERT_EQ(mkdir(dir.File("content").c_str(), 0700), 0);
  WriteWholeFile(dir.File("content/D.IMG"), floppy);
  WriteWholeFile(dir.File("other.img"), floppy);
  ASSERT_EQ(mkdir(dir.File("mnt").c_str(), 0700), 0);
  MountNamespace ns;
  if (!ns.Entered()) GTEST_SKIP() << "no mount namespace can be made here";
  // A FAT image made by mkfs.fat and mcopy; where this kernel mounts no FAT, an ext2 image
  // that mke2fs fills.
  const std::string image = dir.File("fs.img");
  std::unique_ptr<LoopDevice> holder;
  bool mounted = false;
  for (const char* type : {"vfat", "ext2"}) {
    std::filesystem::remove(image);
    bool made =
        std::string(type) == "vfat"
            ? Made({Tool("mkfs.fat"), "-C", image, "4096"}) &&
                  Made({Tool("mcopy"), "-i", image, dir.File("content/D.IMG"), "::D.IMG"})
            : Made({Tool("mke2fs"), "-q", "-t", "ext2", "-d", dir.File("content"), image, "4M"});
    if (!made) continue;
    holder = std::make_unique<LoopDevice>(image, 512);
    if (holder->Path().empty()) GTEST_SKIP() << "no loop device can be set up here";
    mounted = mount(holder->Path().c_str(), dir.File("mnt").c_str(), type, MS_RDONLY, nullptr) == 0;
    if (mounted) break;
  }
  if (!mounted) GTEST_SKIP() << "neither a FAT nor an ext2 image can be mounted here";
  const std::string drive = dir.File("mnt/D.IMG");
  LoopDevice overDrive(drive, 512);
  std::vector<Row> rows = {{"the image under the drive's file", drive, image, true},
                           {"another file", drive, dir.File("other.img"), false}};
  if (!overDrive.Path().empty()) {
    rows.push_back({"the image under a loop device's file", overDrive.Path(), image, true});
  }
  RunRows(ns, rows, dir.Path());
}

// An overlay shows the lower file with its inode number but another device number.
TEST(BehindTheDrive, OneFileSeenThroughAnOverlayOrABindMount) {
  ScratchDirectory dir;
  const std::vector<uint8_t> floppy = ReadWholeFile(FixturePath("floppy144.img"));
  MountNamespace ns;
  if (!ns.Entered()) GTEST_SKIP() << "no mount namespace can be made here";
  // On a tmpfs of its own, which every overlay can have as its layers.
  const std::string top = dir.File("t");
  ASSERT_EQ(mkdir(top.c_str(), 0700), 0);
  ASSERT_EQ(mount("zonpel", top.c_str(), "tmpfs", 0, nullptr), 0);
  for (const char* sub : {"/lower", "/upper", "/work", "/merged", "/bound"}) {
    ASSERT_EQ(mkdir((top + sub).c_str(), 0700), 0);
  }
  WriteWholeFile(top + "/lower/d.img", floppy);
  WriteWholeFile(top + "/lower/copy.img", floppy);
  const std::string options =
      "lowerdir=" + top + "/lower,upperdir=" + top + "/upper,workdir=" + top + "/work";
  if (mount("overlay", (top + "/merged").c_str(), "overlay", 0, options.c_str()) != 0) {
    GTEST_SKIP() << "no overlay can be mounted here";
  }
  ASSERT_EQ(mount((top + "/lower").c_str(), (top + "/bound").c_str(), nullptr, MS_BIND, nullptr),
            0);
  struct stat lower, merged;
  ASSERT_EQ(stat((top + "/lower/d.img").c_str(), &lower), 0);
  ASSERT_EQ(stat((top + "/merged/d.img").c_str(), &merged), 0);
  ASSERT_EQ(lower.st_ino, merged.st_ino);
  ASSERT_NE(lower.st_dev, merged.st_dev) << "the overlay shows the lower file's own device";
  std::vector<Row> rows = {
      {"the lower file of the drive's", top + "/merged/d.img", top + "/lower/d.img", true},
      {"the overlay's file of the drive's", top + "/lower/d.img", top + "/merged/d.img", true},
      {"a bind mount's", top + "/merged/d.img", top + "/bound/d.img", true},
      {"a copy in the overlay", top + "/merged/d.img", top + "/merged/copy.img", false},
      {"a copy beneath it", top + "/merged/d.img", top + "/lower/copy.img", false},
  };
  LoopDevice loop(top + "/merged/d.img", 512);
  if (!loop.Path().empty()) {
    // This loop device is set up by descriptor: its own record holds no name, and only
    // sysfs tells the path whose size and time show the file to be the lower one.
    rows.push_back({"the lower file of a loop device's", loop.Path(), top + "/lower/d.img", true,
                    kCannotSeeBehind});
  }
  RunRows(ns, rows, dir.Path());
  // Nothing was copied up: the drive's file is still the lower one.
  EXPECT_FALSE(std::filesystem::exists(top + "/upper/d.img"));
}

// Without /sys, a block device that is no loop device cannot be seen behind: an -F file
// that holds something is refused rather than risked; a new or empty one is written.
TEST(BehindTheDrive, ABlockDeviceThatCannotBeSeenBehind) {
  ScratchDirectory dir;
  // A node of this machine's first block device that is no loop device, read only.
  dev_t number = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/block")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("loop", 0) == 0) continue;
    std::vector<uint8_t> text = ReadWholeFile(entry.path().string() + "/dev");
    unsigned major = 0, minor = 0;
    if (std::sscanf(std::string(text.begin(), text.end()).c_str(), "%u:%u", &major, &minor) == 2) {
      number = makedev(major, minor);
      break;
    }
  }
  if (number == 0) GTEST_SKIP() << "this machine has no block device but loop devices";
  const std::string node = dir.File("disk");
  if (mknod(node.c_str(), S_IFBLK | 0400, number) != 0) GTEST_SKIP() << "no node can be made";
  MountNamespace ns;
  if (!ns.Entered()) GTEST_SKIP() << "no mount namespace can be made here";
  WriteFileText(dir.File("full.txt"), "kept");
  WriteFileText(dir.File("empty.txt"), "");
  const std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + node};
  // With /sys the device's make-up is known, and the file is the user's.
  ProgramRun known = RunProgram({"A:", "-L1", "-F" + dir.File("full.txt")}, env, dir.Path());
  EXPECT_EQ(known.err.find("cannot create the output file"), std::string::npos) << known.err;
  WriteFileText(dir.File("full.txt"), "kept");
  if (!ns.HideSys()) GTEST_SKIP() << "/sys cannot be unmounted here";
  ProgramRun full = RunProgram({"A:", "-L1", "-F" + dir.File("full.txt")}, env, dir.Path());
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.out, kCannotCreateBytes);
  EXPECT_EQ(full.err, "zonpel: " + dir.File("full.txt") + kCannotSeeBehind);
  EXPECT_EQ(ReadFileText(dir.File("full.txt")), "kept");
  for (const char* name : {"empty.txt", "new.txt"}) {
    ProgramRun run = RunProgram({"A:", "-L1", "-F" + dir.File(name)}, env, dir.Path());
    EXPECT_EQ(run.err.find("cannot create the output file"), std::string::npos)
        << name << ": " << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
  }
  // A loop device that reads nothing has nothing behind it, /sys or not.
  int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  int free = control < 0 ? -1 : ioctl(control, LOOP_CTL_GET_FREE);
  if (control >= 0) close(control);
  if (free < 0) GTEST_SKIP() << "no free loop device here";
  WriteFileText(dir.File("full.txt"), "kept");
  const std::string unbound = "/dev/loop" + std::to_string(free);
  ProgramRun none = RunProgram({"A:", "-L1", "-F" + dir.File("full.txt")},
                               {"ZONPEL_DRIVE_A=" + unbound}, dir.Path());
  EXPECT_EQ(none.err.find("cannot create the output file"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace zonpel::testing
