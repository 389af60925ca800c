// The read-ahead over a byte source: every read returns exactly what the source returns
// (bytes, count, error, untouched rest), also at the end, around a failing stretch and for
// reads larger than its window, and a dump's sector-by-sector reads cost few source reads.
#include "images/read_ahead.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <vector>

#include "test_support.h"

namespace zonpel {
namespace {

using testing::kUntouched;

constexpr size_t kWindow = ReadAheadByteSource::kWindowSize;

// Bytes in memory that cannot be read from bad on: a read delivers what lies before bad and
// fails with EIO when it reaches bad before its end or the end of the bytes.
class FailingSource : public ByteSource {
 public:
  FailingSource(size_t size, uint64_t bad) : bytes_(size), bad_(bad) {
    for (size_t i = 0; i < size; ++i) bytes_[i] = static_cast<uint8_t>(i * 31 + i / 251);
  }

  ByteRead ReadAt(uint64_t offset, uint8_t* buffer, size_t size) override {
    ++reads;
    ByteRead read;
    for (uint64_t at = offset; at < offset + size && at < bytes_.size(); ++at) {
      if (at >= bad_) {
        read.Error = EIO;
        break;
      }
      buffer[read.Got++] = bytes_[at];
    }
    return read;
  }
  uint64_t Size() const override { return bytes_.size(); }

  int reads = 0;

 private:
  std::vector<uint8_t> bytes_;
  uint64_t bad_;
};

struct Result {
  ByteRead read;
  std::vector<uint8_t> buffer;
};

Result Ask(ByteSource& source, uint64_t offset, size_t size) {
  Result a;
  a.buffer.assign(size + 16, kUntouched);
  a.read = source.ReadAt(offset, a.buffer.data(), size);
  return a;
}

void ExpectSameResult(ByteSource& ours, ByteSource& theirs, uint64_t offset, size_t size) {
  Result a = Ask(ours, offset, size);
  Result b = Ask(theirs, offset, size);
  ASSERT_EQ(a.read.Got, b.read.Got) << "at " << offset << " size " << size;
  ASSERT_EQ(a.read.Error, b.read.Error) << "at " << offset << " size " << size;
  ASSERT_EQ(a.buffer, b.buffer) << "at " << offset << " size " << size;
}

TEST(ReadAhead, SectorBySectorReadsReturnWhatTheSourceReturnsAndCostOneReadAWindow) {
  constexpr size_t kSize = 3 * kWindow + 1000;  // a short last sector
  FailingSource source(kSize, UINT64_MAX);
  FailingSource direct(kSize, UINT64_MAX);
  ReadAheadByteSource ahead(source);
  EXPECT_EQ(ahead.Size(), kSize);
  for (uint64_t offset = 0; offset < kSize + 1024; offset += 512) {
    ExpectSameResult(ahead, direct, offset, 512);
  }
  // Four windows, and each read that runs past the end goes to the source as it was asked.
  EXPECT_LE(source.reads, 4 + 3);
}

// A read of a whole window fills the window: the reads inside it that follow cost nothing;
// a read larger than the window goes to the source alone, and leaves no window behind.
TEST(ReadAhead, AReadOfAWholeWindowIsHeldAndALargerOneIsNot) {
  FailingSource source(4 * kWindow, UINT64_MAX);
  FailingSource direct(4 * kWindow, UINT64_MAX);
  ReadAheadByteSource ahead(source);
  ExpectSameResult(ahead, direct, 0, kWindow);
  EXPECT_EQ(source.reads, 1);
  ExpectSameResult(ahead, direct, 512, 512);
  ExpectSameResult(ahead, direct, kWindow - 512, 512);
  EXPECT_EQ(source.reads, 1);
  ExpectSameResult(ahead, direct, kWindow, kWindow + 1);
  EXPECT_EQ(source.reads, 2);
  ExpectSameResult(ahead, direct, kWindow + 512, 512);
  EXPECT_EQ(source.reads, 3);  // a window of its own
}

TEST(ReadAhead, AnyReadReturnsWhatTheSourceReturnsAroundAFailureTheEndAndLargeReads) {
  constexpr size_t kSize = 5 * kWindow + 300;
  const uint64_t bad = 2 * kWindow + 700;  // inside a sector, inside a window
  FailingSource source(kSize, bad);
  FailingSource direct(kSize, bad);
  ReadAheadByteSource ahead(source);
  std::mt19937 random(99);
  const uint64_t spots[] = {0,   512,     kWindow - 512, kWindow,     2 * kWindow, bad - 512,
                            bad, bad + 1, 4 * kWindow,   kSize - 512, kSize,       kSize + 4096};
  const size_t sizes[] = {0, 1, 512, 2048, kWindow - 1, kWindow, kWindow + 1, 3 * kWindow};
  for (int round = 0; round < 3000; ++round) {
    uint64_t offset = spots[random() % std::size(spots)];
    int jitter = static_cast<int>(random() % 4097) - 2048;
    if (round % 3 != 0 && (jitter >= 0 || offset >= static_cast<uint64_t>(-jitter))) {
      offset += static_cast<uint64_t>(jitter);
    }
    size_t size = round % 2 ? sizes[random() % std::size(sizes)] : random() % 5000;
    ExpectSameResult(ahead, direct, offset, size);
  }
  // Sector by sector up to the failing one: each good sector, then the failure as the
  // source gives it (the bytes before the failure, EIO), again on every later try.
  for (uint64_t offset = bad / 512 * 512 - 4 * 512; offset <= bad + 1024; offset += 512) {
    ExpectSameResult(ahead, direct, offset, 512);
  }
}

}  // namespace
}  // namespace zonpel
