// Output files that take their name only when whole: nothing under the name, and nothing
// else beside it, until Commit; a file that fails or is never committed leaves nothing.
#include "host_linux/whole_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host_linux/console.h"
#include "host_posix/interrupt.h"
#include "test_support.h"

namespace zonpel::testing {
namespace {

// Lists every entry, names that begin with a dot included, so that a stray temporary file of
// whatever name breaks a comparison with the expected list.
std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // The directory iterator gives its entries in no fixed order; sorted, they can be compared with
  // a literal list.
  std::sort(names.begin(), names.end());
  return names;
}

// The outcome of the write is not returned here: a test learns of a failure from Failed() or
// Commit().
void PutText(WholeFile& file, const std::string& text) {
  file.Put(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// A console without output descriptors whose check turns down just the file identified by
// forbidden. The check holds this object's address, so a Console has to stay where it was built
// while host is in use.
struct Console {
  Console() : host(MakeHostConsole(-1, -1, ConsoleEncoding::ShiftJis)) {
    host->ForbidOutputFiles([this](const FileFacts& file, FileWriter) {
      // A text is the reason for a refusal, and an empty one allows the file. A test that leaves
      // forbidden unset expects its files to be allowed.
      return file.Identity.Same(forbidden) ? std::string("a drive's image") : std::string();
    });
  }
  std::unique_ptr<HostConsole> host;
  FileIdentity forbidden;
};

TEST(WholeFile, TakesItsNameOnlyOnCommitAndLeavesNothingElse) {
  ScratchDirectory dir;
  WriteFileText(dir.File("old.img"), "OLD");
  const struct {
    const char* name;
    bool commit;
    std::vector<std::string> after;
    std::string oldText;  // of old.img afterwards
  } cases[] = {
      {"new.img", true, {"new.img", "old.img"}, "OLD"},
      {"new.img", false, {"old.img"}, "OLD"},
      {"old.img", true, {"old.img"}, "NEW"},
      {"old.img", false, {"old.img"}, "OLD"},
  };
  // Each round must begin with old.img alone, holding "OLD"; the last two lines of the body
  // restore that for the next one.
  for (const auto& c : cases) {
    Console console;
    std::unique_ptr<WholeFile> file = console.host->CreateWholeFile(dir.File(c.name).c_str());
    ASSERT_NE(file, nullptr) << c.name;
    PutText(*file, "NEW");
    // Nothing can be seen of it while it is written.
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"old.img"}) << c.name;
    EXPECT_EQ(ReadFileText(dir.File("old.img")), "OLD") << c.name;
    if (c.commit) {
      EXPECT_TRUE(file->Commit()) << c.name;
      EXPECT_EQ(ReadFileText(dir.File(c.name)), "NEW") << c.name;
    }
    // Destruction is what gives up an uncommitted file, so the folder is judged only after it.
    // After a Commit it must leave the new file in place.
    file.reset();
    EXPECT_EQ(Names(dir.Path()), c.after) << c.name << " commit " << c.commit;
    EXPECT_EQ(ReadFileText(dir.File("old.img")), c.oldText) << c.name << " commit " << c.commit;
    WriteFileText(dir.File("old.img"), "OLD");
    // Just the first case leaves new.img behind; for a name that does not exist, remove returns
    // false and does not throw.
    std::filesystem::remove(dir.File("new.img"));
  }
}

TEST(WholeFile, ALinkKeepsLeadingToTheFileItReplaces) {
  ScratchDirectory dir;
  WriteFileText(dir.File("target.img"), "OLD");
  // The link's target is relative, so it is resolved from the link's own folder and not from the
  // working directory.
  ASSERT_EQ(symlink("target.img", dir.File("link.img").c_str()), 0);
  Console console;
  std::unique_ptr<WholeFile> file = console.host->CreateWholeFile(dir.File("link.img").c_str());
  ASSERT_NE(file, nullptr);
  PutText(*file, "NEW");
  EXPECT_TRUE(file->Commit());
  // is_symlink looks at the link without following it. A rename over link.img itself would fail
  // this check and leave "OLD" in target.img.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.img")));
  EXPECT_EQ(ReadFileText(dir.File("target.img")), "NEW");
}

// drive.img is a regular file, refused for its identity; the folder, the FIFO and the device are
// refused for their kind.
TEST(WholeFile, OnlyARegularFileThatTheCheckAllowsIsReplaced) {
  ScratchDirectory dir;
  WriteFileText(dir.File("drive.img"), "IMAGE");
  ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  struct stat st;
  // Device and inode number identify the file whatever path leads to it.
  ASSERT_EQ(stat(dir.File("drive.img").c_str(), &st), 0);
  for (const std::string& name :
       {dir.File("drive.img"), dir.File("folder"), dir.File("fifo"), std::string("/dev/null")}) {
    Console console;
    console.forbidden = {true, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    EXPECT_EQ(console.host->CreateWholeFile(name.c_str()), nullptr) << name;
  }
  EXPECT_EQ(ReadFileText(dir.File("drive.img")), "IMAGE");
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"drive.img", "fifo", "folder"}));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(WholeFile, AFullFileSystemFailsTheCommitAndLeavesNothing) {
  ScratchDirectory dir;
  const std::string mountPoint = dir.File("small");
  ASSERT_EQ(mkdir(mountPoint.c_str(), 0755), 0);
  // Mounting needs privileges that an ordinary user lacks, so the test is skipped there and does
  // not fail.
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  }
  {
    // The inner scope closes the file before umount, which fails as busy while a file on the mount
    // is open.
    Console console;
    std::unique_ptr<WholeFile> file =
        console.host->CreateWholeFile((mountPoint + "/big.img").c_str());
    ASSERT_NE(file, nullptr);
    // 256 KiB is four times what the file system holds, so the data cannot fit.
    PutText(*file, std::string(256 * 1024, 'x'));
    EXPECT_TRUE(file->Failed());
    EXPECT_FALSE(file->Commit());
    // The file object still exists here: a failed Commit must leave no name even before
    // destruction.
    EXPECT_TRUE(Names(mountPoint).empty());
  }
  umount(mountPoint.c_str());
}

}  // namespace
}  // namespace zonpel::testing

namespace zonpel::testing {
namespace {

// Where a file system makes no nameless files, the file is written under a name of its own
// beside the name, which Commit renames and every other way out removes: destruction, and
// an interrupt.
TEST(WholeFile, UnderATemporaryNameItIsRenamedOrRemoved) {
  ScratchDirectory dir;
  const OwnStream errors;
  OutputFiles files;
  // The uncommitted round comes first, so both rounds start in an empty folder and the count of
  // one below holds. The committed round leaves the out.img that the checks after the loop expect.
  for (bool commit : {false, true}) {
    std::unique_ptr<WholeFile> file = MakeWholeFile(dir.File("out.img").c_str(), files, errors,
                                                    /*nameless=*/false);
    ASSERT_NE(file, nullptr);
    PutText(*file, "NEW");
    const std::vector<std::string> during = Names(dir.Path());
    // This has to stop the test when it fails, because during[0] is read next.
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0].rfind("out.img.zonpel-", 0), 0u) << during[0];
    if (commit) {
      EXPECT_TRUE(file->Commit());
    }
    file.reset();
    EXPECT_EQ(Names(dir.Path()),
              commit ? std::vector<std::string>{"out.img"} : std::vector<std::string>{})
        << commit;
  }
  EXPECT_EQ(ReadFileText(dir.File("out.img")), "NEW");
  // A child that is interrupted while it writes: the handler removes the temporary file.
  ChildProcess child(fork());
  // The child leaves only by a signal or _exit. Returning from the test would run the destructors
  // of objects it shares by copy with the parent, the scratch folder's among them.
  if (child.Pid() == 0) {
    InstallInterruptHandlers();
    std::unique_ptr<WholeFile> file =
        MakeWholeFile(dir.File("cut.img").c_str(), files, errors, /*nameless=*/false);
    // Status 3 means no file could be made and 4 that the signal did not end the process; both
    // differ from the handler's 1.
    if (!file) _exit(3);
    PutText(*file, "HALF");
    raise(SIGINT);
    _exit(4);  // never reached: SIGINT ends the process with status 1
  }
  int status = 0;
  ASSERT_TRUE(child.Wait(10000, &status));
  // A SIGINT with its default action would end the child by signal, and WIFEXITED would be false;
  // a normal exit shows that the handler ran.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.img"});
}

}  // namespace
}  // namespace zonpel::testing
