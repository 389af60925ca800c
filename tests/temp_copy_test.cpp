// Nameless temporary files and sparse copies into them: no name is ever left in the
// directory, zeros stay holes, and the limit holds to the byte.
#include "host_linux/temp_copy.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host_drive_fixture.h"

namespace zonpel::testing {
namespace {

TEST(TempCopyTest, NamelessFilesLeaveNoNameEitherWay) {
  // The flag picks one of two ways to make the file. The directory is checked while the descriptor
  // is still open, so a name removed only at close would fail here.
  for (bool tmpfile : {true, false}) {
    ScratchDirectory dir;
    std::string reason;
    int fd = MakeNamelessFile(dir.Path(), tmpfile, reason);
    ASSERT_GE(fd, 0) << reason;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << tmpfile;
    uint8_t byte = 0x5A, back = 0;
    EXPECT_EQ(pwrite(fd, &byte, 1, 0), 1);
    EXPECT_EQ(pread(fd, &back, 1, 0), 1);
    EXPECT_EQ(back, 0x5A);
    close(fd);
  }
  std::string reason;
  EXPECT_EQ(MakeNamelessFile("/nonexistent-zonpel-directory", true, reason), -1);
  EXPECT_EQ(reason,
            "cannot make a temporary file in /nonexistent-zonpel-directory: No such file or "
            "directory");
}

TEST(TempCopyTest, ZerosStayHolesAndTheLimitHoldsToTheByte) {
  ScratchDirectory dir;
  std::string reason;
  int fd = MakeNamelessFile(dir.Path(), true, reason);
  ASSERT_GE(fd, 0) << reason;
  constexpr uint64_t kLimit = 4 << 20;
  SparseCopy copy(fd, kLimit);
  std::vector<uint8_t> zeros(1 << 20, 0), data(5000, 0xE5);
  ASSERT_TRUE(copy.Write(0, zeros.data(), zeros.size()));
  // Unaligned, across a piece boundary, and after a gap that is never written.
  ASSERT_TRUE(copy.Write((2 << 20) + 100, data.data(), data.size()));
  // These 11 bytes would end one byte past 4194304, so the write is refused; the 10 bytes written
  // through the second copy end exactly on the limit and pass.
  EXPECT_FALSE(copy.Write(kLimit - 10, data.data(), 11));
  EXPECT_TRUE(copy.OverLimit());
  EXPECT_EQ(copy.Reason(), "larger than 4 MiB, more than zonpel copies");
  SparseCopy exact(fd, kLimit);
  EXPECT_TRUE(exact.Write(kLimit - 10, data.data(), 10));
  ASSERT_TRUE(exact.Finish(kLimit));

  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  EXPECT_EQ(static_cast<uint64_t>(st.st_size), kLimit);
  // st_blocks counts units of 512 bytes. With 4 KiB blocks the 5000 bytes touch two blocks and the
  // last 10 bytes one, 12 KiB in all, whereas storing the 1 MiB of zeros would break the bound.
  EXPECT_LT(st.st_blocks * 512, 64 * 1024);  // two runs of data; the rest are holes
  std::vector<uint8_t> back(data.size() + 200);
  ASSERT_EQ(pread(fd, back.data(), back.size(), (2 << 20)), static_cast<ssize_t>(back.size()));
  for (size_t i = 0; i < back.size(); ++i) {
    ASSERT_EQ(back[i], i >= 100 && i < 100 + data.size() ? 0xE5 : 0) << i;
  }
  close(fd);
}

std::atomic<int> interruptions{0};
void CountInterruption(int) { ++interruptions; }

TEST(TempCopyTest, AStreamReadThatASignalInterruptsIsReadAgain) {
  // A handler without SA_RESTART: the read that waits on the empty pipe fails with EINTR.
  struct sigaction action = {}, old = {};
  action.sa_handler = CountInterruption;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &old), 0);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  std::vector<uint8_t> bytes(3000);
  // The three chunks of 1000 start with different values (1, 201, 145), so a lost, repeated or
  // swapped one shows in the comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
  // Taken here because pthread_self inside the lambda would name the writer's thread.
  const pthread_t reader = pthread_self();
  interruptions = 0;
  std::thread writer([&] {
    for (int i = 0; i < 3; ++i) {
      // This pause lets the reader block on the empty pipe before the signal; the shorter one lets
      // the handler run before data arrives.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      pthread_kill(reader, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ssize_t put = write(pipeFds[1], bytes.data() + i * 1000, 1000);
      EXPECT_EQ(put, 1000);
    }
    // The stream ends only when this last write end closes; with it open, the copy would wait
    // forever.
    close(pipeFds[1]);
  });
  ScratchDirectory dir;
  std::string reason;
  int fd = MakeNamelessFile(dir.Path(), true, reason);
  ASSERT_GE(fd, 0) << reason;
  SparseCopy copy(fd, 1 << 20);
  bool ok = CopyStream(pipeFds[0], copy, reason);
  writer.join();
  // Restored only after the join, since a later SIGUSR1 would meet the old action, which by
  // default ends the process.
  sigaction(SIGUSR1, &old, nullptr);
  close(pipeFds[0]);
  EXPECT_TRUE(ok) << reason;
  EXPECT_EQ(interruptions, 3);
  // One spare byte makes the count of 3000 prove that the file ends there.
  std::vector<uint8_t> back(bytes.size() + 1);
  EXPECT_EQ(pread(fd, back.data(), back.size(), 0), 3000);
  back.resize(bytes.size());
  EXPECT_TRUE(back == bytes);
  close(fd);
}

}  // namespace
}  // namespace zonpel::testing
