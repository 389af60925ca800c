// Nameless temporary files and sparse copies into them: no name is ever left in the
// directory, zeros stay holes, and the limit holds to the byte.
#include "host/temp_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host_drive_fixture.h"

namespace zonpel::testing {
namespace {

TEST(TempCopyTest, NamelessFilesLeaveNoNameEitherWay) {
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
  EXPECT_FALSE(copy.Write(kLimit - 10, data.data(), 11));
  EXPECT_TRUE(copy.OverLimit());
  EXPECT_EQ(copy.Reason(), "larger than 4 MiB, more than zonpel copies");
  SparseCopy exact(fd, kLimit);
  EXPECT_TRUE(exact.Write(kLimit - 10, data.data(), 10));
  ASSERT_TRUE(exact.Finish(kLimit));

  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  EXPECT_EQ(static_cast<uint64_t>(st.st_size), kLimit);
  EXPECT_LT(st.st_blocks * 512, 64 * 1024);  // two runs of data; the rest are holes
  std::vector<uint8_t> back(data.size() + 200);
  ASSERT_EQ(pread(fd, back.data(), back.size(), (2 << 20)), static_cast<ssize_t>(back.size()));
  for (size_t i = 0; i < back.size(); ++i) {
    ASSERT_EQ(back[i], i >= 100 && i < 100 + data.size() ? 0xE5 : 0) << i;
  }
  close(fd);
  EXPECT_EQ(SizeText(uint64_t{8} << 30), "8 GiB");
  EXPECT_EQ(SizeText(1474559), "1474559 bytes");
}

}  // namespace
}  // namespace zonpel::testing
