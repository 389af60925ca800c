// zonpel --copy at a real terminal (a pseudo-terminal drawn by libvterm): a copy that takes
// longer than a second shows its progress on standard error, on one row of the screen
// whatever the terminal's width and language, and leaves no trace of it at the end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "vterm_run.h"

namespace zonpel::testing {
namespace {

// Whether process pid waits in a write to standard error (/proc/PID/syscall: the call's
// number, then its first argument). Sets readable when the kernel tells.
bool WaitsWritingErrors(pid_t pid, bool& readable) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string call, fd;
  readable = static_cast<bool>(in >> call);
  in >> fd;
  return call == "1" && fd == "0x2";
}

// Whether process pid has ended (a zombie not yet reaped, or gone).
bool Ended(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return true;
  const size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
}

TEST(CopyAtATerminal, ALongCopyShowsItsProgressOnOneRowAndClearsIt) {
  const struct {
    const char* locale;
    int columns;
    const char* progress;  // how the line starts
  } cases[] = {
      {"C", 80, "copying: "},
      {"C", 30, "copying: "},
      {"ja_JP.UTF-8", 80, "\xE3\x82\xB3\xE3\x83\x94\xE3\x83\xBC\xE4\xB8\xAD: "},  // コピー中:
      {"ja_JP.UTF-8", 40, "\xE3\x82\xB3\xE3\x83\x94\xE3\x83\xBC\xE4\xB8\xAD: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " at " + std::to_string(c.columns) + " columns");
    // Ctrl-S stops the terminal's output, so that the copy waits in its first write to
    // standard error for as long as the test likes, however fast or slow the machine. The
    // terminal takes the key a moment after it is typed: where the copy wrote before that
    // (a loaded machine), the run is spoiled, and made again.
    std::unique_ptr<ScratchDirectory> dir;
    std::unique_ptr<VtermRun> run;
    bool held = false;
    for (int attempt = 0; attempt < 10 && !held; ++attempt) {
      run.reset();
      dir = std::make_unique<ScratchDirectory>();
      // The first file of the disk is there already: its line on standard error is the
      // copy's first write there, after the progress clock has started.
      ASSERT_EQ(mkdir(dir->File("DOC").c_str(), 0755), 0);
      ASSERT_EQ(mkdir(dir->File("DOC/SUB").c_str(), 0755), 0);
      WriteFileText(dir->File("DOC/SUB/A long file name.txt"), "mine\n");
      run = std::make_unique<VtermRun>(
          std::vector<std::string>{"--copy", "A:", "/", "-F" + dir->Path()},
          std::vector<std::string>{"ZONPEL_DRIVE_A=" + FixturePath("map/map12.img"), "TZ=UTC",
                                   std::string("LC_ALL=") + c.locale},
          c.columns, 12);
      run->Type("\x13");
      bool readable = false;
      auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!WaitsWritingErrors(run->Pid(), readable) && !Ended(run->Pid()) &&
             std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (!readable && !Ended(run->Pid())) GTEST_SKIP() << "/proc/PID/syscall cannot be read here";
      // Held in its first line: nothing reached the terminal yet.
      run->Settle(20);
      held = WaitsWritingErrors(run->Pid(), readable) && run->BytesSeen() == 0;
    }
    ASSERT_TRUE(held) << "the copy never waited at the terminal";
    // More than a second of the copy's time passes while it waits; Ctrl-Q lets it go on,
    // and the files after the first draw the progress line.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    run->Type("\x11");
    const int status = run->Wait(20000);
    ASSERT_TRUE(WIFEXITED(status)) << run->Picture();
    EXPECT_EQ(WEXITSTATUS(status), 1);  // one file skipped
    EXPECT_NE(run->Raw().find(std::string("\r") + c.progress), std::string::npos) << run->Raw();
    // At the end the screen holds the skipped file's line and the summary, nothing of the
    // progress: each line of it stood on one row and was wiped whole.
    const std::string picture = run->Picture();
    EXPECT_EQ(picture.find(c.progress), std::string::npos) << picture;
    EXPECT_NE(picture.find("zonpel: A: "), std::string::npos) << picture;
    struct stat st;
    EXPECT_EQ(stat(dir->File("JIS.TXT").c_str(), &st), 0);
    EXPECT_EQ(ReadFileText(dir->File("DOC/SUB/A long file name.txt")), "mine\n");
  }
}

}  // namespace
}  // namespace zonpel::testing
