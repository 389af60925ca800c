// The host's byte source over a file: reads at offsets up to and past the end, and the
// errno of a descriptor that cannot be read at an offset at all.
#include "host_posix/file_byte_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <vector>

#include "host_drive_fixture.h"

namespace zonpel::testing {
namespace {

TEST(FileByteSourceTest, ReadsUpToTheEnd) {
  ScratchDirectory dir;
  std::vector<uint8_t> bytes(1000);
  // 7 is odd, so the byte values repeat only every 256 bytes, and a read from a slightly wrong
  // offset gives other bytes.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  WriteWholeFile(dir.File("image"), bytes);
  int fd = open(dir.File("image").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  FileByteSource source(fd, bytes.size());
  EXPECT_EQ(source.Size(), 1000u);

  struct Case {
    uint64_t offset;
    size_t size;
    size_t got;
  };
  // The file has 1000 bytes. 3 + 997 ends exactly at its end, 16 bytes at 990 are cut to 10, and
  // an offset of 1000 or more gives none. Reaching the end is not an error: Got is short and Error
  // stays 0.
  const Case cases[] = {{0, 16, 16},   {3, 997, 997}, {990, 16, 10},
                        {1000, 16, 0}, {5000, 16, 0}, {uint64_t{1} << 40, 16, 0}};
  for (const Case& c : cases) {
    // Eight bytes more than are asked for, so that a write past the requested size shows, as does
    // one past the bytes that were delivered.
    std::vector<uint8_t> buffer(c.size + 8, kUntouched);
    ByteRead read = source.ReadAt(c.offset, buffer.data(), c.size);
    EXPECT_EQ(read.Got, c.got) << c.offset;
    EXPECT_EQ(read.Error, 0) << c.offset;
    for (size_t i = 0; i < c.got; ++i) ASSERT_EQ(buffer[i], bytes[c.offset + i]) << c.offset;
    for (size_t i = c.got; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kUntouched) << c.offset;
  }
}

TEST(FileByteSourceTest, ReportsTheErrnoOfAFailedRead) {
  ScratchDirectory dir;
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  close(pipeFds[1]);
  struct Case {
    const char* what;
    int fd;
    int error;
  };
  // Both descriptors open well and fail only when read: a directory has no bytes to read (EISDIR),
  // and a pipe has no offsets (ESPIPE).
  const Case cases[] = {
      {"directory", open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY), EISDIR},
      {"pipe", pipeFds[0], ESPIPE},
  };
  for (const Case& c : cases) {
    // The table opens the directory while it is being filled, so the descriptor can only be
    // checked here.
    ASSERT_GE(c.fd, 0) << c.what;
    FileByteSource source(c.fd, 512);
    uint8_t buffer[16];
    ByteRead read = source.ReadAt(0, buffer, sizeof buffer);
    EXPECT_EQ(read.Got, 0u) << c.what;
    EXPECT_EQ(read.Error, c.error) << c.what;
  }
}

// What the reads of a source do, one step a call: fail with an errno, or pread at most a
// number of bytes.
struct ReadStep {
  int error;     // 0: a read of up to bytes
  size_t bytes;  // the most this read delivers
};
// The script lives in globals because ScriptedRead has the signature of pread, which leaves no
// parameter to pass it in.
const ReadStep* steps = nullptr;
size_t stepCount = 0, stepsTaken = 0;

ssize_t ScriptedRead(int fd, void* buffer, size_t size, off_t offset) {
  // With no script set, or once it is used up, reads go straight to pread at full size.
  if (stepsTaken >= stepCount) return pread(fd, buffer, size, offset);
  const ReadStep& step = steps[stepsTaken++];
  if (step.error != 0) {
    errno = step.error;
    return -1;
  }
  return pread(fd, buffer, size < step.bytes ? size : step.bytes, offset);
}

TEST(FileByteSourceTest, AnInterruptedReadIsReadAgainAndAFailedOneKeepsWhatCame) {
  ScratchDirectory dir;
  std::vector<uint8_t> bytes(2048);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 11 + 3);
  WriteWholeFile(dir.File("image"), bytes);
  // The script delivers 100 + 1000 = 1100 bytes between its interruptions, and the remaining 436
  // of 1536 come from plain pread after it.
  const ReadStep interrupted[] = {{EINTR, 0}, {0, 100}, {EINTR, 0}, {EINTR, 0}, {0, 1000}};
  // 300 + 12 = 312 bytes arrive before EIO. If the source tried again after EIO, pread would
  // deliver the rest and Got would be 1536.
  const ReadStep failed[] = {{0, 300}, {EINTR, 0}, {0, 12}, {EIO, 0}};
  const struct {
    const char* what;
    const ReadStep* steps;
    size_t count;
    size_t got;
    int error;
  } cases[] = {
      {"interrupted three times", interrupted, std::size(interrupted), 1536, 0},
      {"failing after 312 bytes", failed, std::size(failed), 312, EIO},
  };
  for (const auto& c : cases) {
    int fd = open(dir.File("image").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    FileByteSource source(fd, bytes.size(), ScriptedRead);
    // Set before ReadAt, with stepsTaken back at 0, so that each case starts at its own first
    // step.
    steps = c.steps, stepCount = c.count, stepsTaken = 0;
    std::vector<uint8_t> buffer(1536 + 8, kUntouched);
    // 512 + 1536 = 2048, the file's exact size, so a short count can come only from the script and
    // not from the end of the file.
    ByteRead read = source.ReadAt(512, buffer.data(), 1536);
    EXPECT_EQ(read.Got, c.got) << c.what;
    EXPECT_EQ(read.Error, c.error) << c.what;
    EXPECT_EQ(stepsTaken, c.count) << c.what;
    for (size_t i = 0; i < c.got; ++i) ASSERT_EQ(buffer[i], bytes[512 + i]) << c.what;
    for (size_t i = c.got; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kUntouched) << c.what;
  }
  // The scripts are arrays local to this test, so the globals must not point to them after it
  // returns. A stepCount of 0 makes ScriptedRead a plain pread again.
  steps = nullptr, stepCount = 0;
}

}  // namespace
}  // namespace zonpel::testing
