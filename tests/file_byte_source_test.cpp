// The host's byte source over a file: reads at offsets up to and past the end, and the
// errno of a descriptor that cannot be read at an offset at all.
#include "host/file_byte_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "host_drive_fixture.h"

namespace zonpel::testing {
namespace {

TEST(FileByteSourceTest, ReadsUpToTheEnd) {
  ScratchDirectory dir;
  std::vector<uint8_t> bytes(1000);
  // Multiplying by 7 gives a pattern that repeats only after 256 bytes, so data read from a
  // slightly wrong offset does not match.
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
  // The second case ends exactly at the end, while 990 leaves 1000 - 990 = 10 of the 16 bytes. An
  // offset of 1 << 40 cut to 32 bits would become 0 and wrongly deliver 16.
  const Case cases[] = {{0, 16, 16},   {3, 997, 997}, {990, 16, 10},
                        {1000, 16, 0}, {5000, 16, 0}, {uint64_t{1} << 40, 16, 0}};
  for (const Case& c : cases) {
    // Eight spare bytes reveal a write beyond the size asked for.
    std::vector<uint8_t> buffer(c.size + 8, kUntouched);
    ByteRead read = source.ReadAt(c.offset, buffer.data(), c.size);
    EXPECT_EQ(read.Got, c.got) << c.offset;
    // Reaching the end is no error: it shows only in Got, down to 0.
    EXPECT_EQ(read.Error, 0) << c.offset;
    for (size_t i = 0; i < c.got; ++i) ASSERT_EQ(buffer[i], bytes[c.offset + i]) << c.offset;
    for (size_t i = c.got; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kUntouched) << c.offset;
  }
}

TEST(FileByteSourceTest, ReportsTheErrnoOfAFailedRead) {
  ScratchDirectory dir;
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // With no writer left, an ordinary read would meet end of file instead of blocking, so a wrong
  // kind of read fails the test rather than hanging it.
  close(pipeFds[1]);
  struct Case {
    const char* what;
    int fd;
    int error;
  };
  const Case cases[] = {
      {"directory", open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY), EISDIR},
      {"pipe", pipeFds[0], ESPIPE},
  };
  for (const Case& c : cases) {
    ASSERT_GE(c.fd, 0) << c.what;
    // Offset 0 lies within the 512 bytes claimed, so the read is not past the stated end.
    FileByteSource source(c.fd, 512);
    uint8_t buffer[16];
    ByteRead read = source.ReadAt(0, buffer, sizeof buffer);
    EXPECT_EQ(read.Got, 0u) << c.what;
    EXPECT_EQ(read.Error, c.error) << c.what;
  }
}

}  // namespace
}  // namespace zonpel::testing
