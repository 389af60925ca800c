// A disk or volume is read in whole sectors at sector-aligned offsets through a bounce
// buffer: over a file opened as a device would be (no buffering), every read at any offset
// and size delivers exactly the bytes the file holds, up to its end.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "host_windows/handle_byte_source.h"
#include "windows_test_support.h"

namespace {

using zonpel::DeviceHandleSource;
using zonpel::testing::ScratchFolder;

TEST(WindowsDeviceSource, ReadsAtAnyOffsetDeliverTheBytesThere) {
  ScratchFolder dir;
  const std::string path = dir.Utf8Path("disk.bin");
  // 300 sectors of 512 bytes, more than four bounce buffers, every byte telling its place.
  const size_t kSize = 300 * 512;
  std::string bytes(kSize, '\0');
  for (size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<char>((i * 7 + i / 512) & 0xFF);
  zonpel::testing::WriteNamedFile(path, bytes);
  HANDLE h = CreateFileW(zonpel::WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_FLAG_NO_BUFFERING, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DeviceHandleSource source(h, kSize, 512);
  struct Case {
    uint64_t offset;
    size_t size;
  } cases[] = {
      {0, 512},             // one whole sector
      {0, 0x28},            // the start of a boot sector
      {1000, 3000},         // inside, across sectors, neither end aligned
      {65536 - 10, 20},     // across the end of one bounce buffer
      {100, 3 * 65536},     // several bounce buffers
      {kSize - 700, 700},   // up to the end
      {kSize - 100, 4096},  // past the end: what there is
      {kSize, 512},         // at the end: nothing
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> got(c.size + 1, '?');
    zonpel::ByteRead read = source.ReadAt(c.offset, got.data(), c.size);
    size_t expected = c.offset >= kSize ? 0 : std::min<size_t>(c.size, kSize - c.offset);
    EXPECT_EQ(read.Error, 0) << c.offset;
    ASSERT_EQ(read.Got, expected) << c.offset;
    EXPECT_EQ(std::string(got.begin(), got.begin() + expected), bytes.substr(c.offset, expected))
        << c.offset << " " << c.size;
    EXPECT_EQ(got[expected], '?') << "written past what was read";
  }
}

}  // namespace
