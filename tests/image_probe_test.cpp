// The probe step of the format table: a container is told by its header alone, as the
// opener would take it, and a raw image is none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images/byte_source.h"
#include "images/image_kinds.h"
#include "test_support.h"

namespace zonpel {
namespace {

// A file in memory that counts the bytes read from it.
class CountingSource : public ByteSource {
 public:
  explicit CountingSource(const std::vector<uint8_t>& bytes)
      : memory_(bytes.data(), bytes.size()) {}
  ByteRead ReadAt(uint64_t offset, uint8_t* buffer, size_t size) override {
    ByteRead read = memory_.ReadAt(offset, buffer, size);
    bytesRead += read.Got;
    return read;
  }
  uint64_t Size() const override { return memory_.Size(); }
  uint64_t bytesRead = 0;

 private:
  MemoryByteSource memory_;
};

TEST(ImageProbe, TellsEachContainerByItsHeaderAlone) {
  const struct {
    const char* fixture;
    bool container;
  } cases[] = {
      {"floppy144.d88", true},  {"pc98_2hd.d88", true},     {"floppy144.fdi", true},
      {"pc98_2hd.dim", true},   {"pc98_2hd.nfd", true},     {"pc98_2hd_r1.nfd", true},
      {"pc98_hd.hdi", true},    {"pc98_hd.nhd", true},      {"pc98_hd.thd", true},
      {"floppy144.img", false}, {"partitioned.img", false}, {"notfat.bin", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::vector<uint8_t> bytes = testing::ReadWholeFile(testing::FixturePath(c.fixture));
    ASSERT_FALSE(bytes.empty());
    CountingSource probed(bytes), opened(bytes);
    ImageFile probeFile, openFile;
    probeFile.Source = &probed;
    openFile.Source = &opened;
    EXPECT_EQ(IsContainerImage(probeFile), c.container);
    // The opener agrees on what the file is.
    std::unique_ptr<DiskImage> image = OpenDiskImage(openFile, DriveChoice{});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Kind() != ImageKind::Raw && image->Kind() != ImageKind::Partition,
              c.container);
    // The header is all that the probe reads: never the whole sector list of a floppy.
    EXPECT_LE(probed.bytesRead, 4096u);
  }
}

}  // namespace
}  // namespace zonpel
