// The table of image formats: its detection order, each fixture taken by its own row and by
// none before it, header and file sizes one byte short or long at every format's bounds, and
// a D88 sector whose read comes back short.
#include "images/image_formats.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <vector>

#include "fake_drive_host.h"
#include "test_support.h"

namespace zonpel::testing {
namespace {

// Whether the row takes the file as its format.
bool Takes(const ImageFormat& format, const ImageFile& file) {
  if (format.OpenFloppy != nullptr) return format.OpenFloppy(file) != nullptr;
  return format.FindDisk(*file.Source).has_value();
}

// The first row of the table that takes the bytes, or nullptr.
const ImageFormat* FirstTaker(std::vector<uint8_t>& bytes) {
  MemoryByteSource source(bytes.data(), bytes.size());
  ImageFile file;
  file.Source = &source;
  for (const ImageFormat* format : ImageFormats()) {
    if (Takes(*format, file)) return format;
  }
  return nullptr;
}

ImageKind OpenedKind(std::vector<uint8_t>& bytes) {
  MemoryByteSource source(bytes.data(), bytes.size());
  ImageFile file;
  file.Source = &source;
  std::unique_ptr<DiskImage> image = OpenDiskImage(file, DriveChoice{});
  return image ? image->Kind() : ImageKind::Raw;
}

TEST(ImageFormatsTest, EachFixtureIsTakenFirstByItsOwnRow) {
  const ImageKind order[] = {ImageKind::D88, ImageKind::NfdR0, ImageKind::NfdR1, ImageKind::Dim,
                             ImageKind::Nhd, ImageKind::Hdi,   ImageKind::Fdi,   ImageKind::Thd};
  ASSERT_EQ(ImageFormats().size(), std::size(order));
  for (size_t i = 0; i < std::size(order); ++i) {
    EXPECT_EQ(ImageFormats()[i]->Kind, order[i]) << i;
    EXPECT_EQ(FindImageFormat(order[i]), ImageFormats()[i]) << i;
    // A format has one maker.
    EXPECT_NE(ImageFormats()[i]->OpenFloppy == nullptr, ImageFormats()[i]->FindDisk == nullptr);
  }
  EXPECT_EQ(FindImageFormat(ImageKind::Raw), nullptr);
  EXPECT_EQ(FindImageFormat(ImageKind::Partition), nullptr);

  const struct {
    const char* fixture;
    ImageKind kind;
  } cases[] = {
      {"floppy144.d88", ImageKind::D88},         {"pc98_2hd.d88", ImageKind::D88},
      {"pc98_2hd.nfd", ImageKind::NfdR0},        {"pc98_2hd_r1.nfd", ImageKind::NfdR1},
      {"pc98_2hd.dim", ImageKind::Dim},          {"pc98_hd.nhd", ImageKind::Nhd},
      {"pc98_hd.hdi", ImageKind::Hdi},           {"floppy144.fdi", ImageKind::Fdi},
      {"pc98_hd.thd", ImageKind::Thd},           {"floppy144.img", ImageKind::Raw},
      {"partitioned.img", ImageKind::Partition},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = ReadWholeFile(FixturePath(c.fixture));
    ASSERT_FALSE(bytes.empty()) << c.fixture;
    const ImageFormat* taker = FirstTaker(bytes);
    EXPECT_EQ(taker, FindImageFormat(c.kind)) << c.fixture;
    EXPECT_EQ(OpenedKind(bytes), c.kind) << c.fixture;
  }
}

// Offsets and sizes at the formats' bounds.
constexpr uint32_t kNfdR0TableEnd = 0x120 + 163 * 26 * 16;
constexpr uint32_t kNfdR1TableEnd = 0x120 + 4 * 164;
constexpr uint32_t kNhdFieldsEnd = 0x11E;

// A fixture whose header names a size, or whose file ends, one byte from where it must: the
// file is then of its format exactly when the sizes agree.
TEST(ImageFormatsTest, HeaderSizesOneByteShortOrLong) {
  using V = std::vector<uint8_t>;
  const struct {
    const char* what;
    const char* fixture;
    ImageKind kind;
    std::function<void(V&)> change;
    bool taken;
  } cases[] = {
      {"D88 disk size one short", "floppy144.d88", ImageKind::D88,
       [](V& b) { Put32(b, 0x1C, static_cast<uint32_t>(b.size() - 1)); }, false},
      {"D88 disk size one long", "floppy144.d88", ImageKind::D88,
       [](V& b) { Put32(b, 0x1C, static_cast<uint32_t>(b.size() + 1)); }, false},
      {"D88 a byte more than its disk size", "floppy144.d88", ImageKind::D88,
       [](V& b) { b.push_back(0); }, false},
      {"D88 its header alone, one byte short", "floppy144.d88", ImageKind::D88,
       [](V& b) {
         b.resize(0x2AF);
         Put32(b, 0x1C, 0x2AF);
       },
       false},
      {"NFD r0 header size at its table's end", "pc98_2hd.nfd", ImageKind::NfdR0,
       [](V& b) { Put32(b, 0x110, kNfdR0TableEnd); }, true},
      {"NFD r0 header size one short of its table's end", "pc98_2hd.nfd", ImageKind::NfdR0,
       [](V& b) { Put32(b, 0x110, kNfdR0TableEnd - 1); }, false},
      {"NFD r0 header size one past the file", "pc98_2hd.nfd", ImageKind::NfdR0,
       [](V& b) { Put32(b, 0x110, static_cast<uint32_t>(b.size() + 1)); }, false},
      {"NFD r0 file one byte short of its table", "pc98_2hd.nfd", ImageKind::NfdR0,
       [](V& b) {
         b.resize(kNfdR0TableEnd - 1);
         Put32(b, 0x110, kNfdR0TableEnd - 1);
       },
       false},
      {"NFD r1 header size at its table's end", "pc98_2hd_r1.nfd", ImageKind::NfdR1,
       [](V& b) { Put32(b, 0x110, kNfdR1TableEnd); }, true},
      {"NFD r1 header size one short of its table's end", "pc98_2hd_r1.nfd", ImageKind::NfdR1,
       [](V& b) { Put32(b, 0x110, kNfdR1TableEnd - 1); }, false},
      {"NFD r1 header size the file's", "pc98_2hd_r1.nfd", ImageKind::NfdR1,
       [](V& b) { Put32(b, 0x110, static_cast<uint32_t>(b.size())); }, true},
      {"NFD r1 header size one past the file", "pc98_2hd_r1.nfd", ImageKind::NfdR1,
       [](V& b) { Put32(b, 0x110, static_cast<uint32_t>(b.size() + 1)); }, false},
      {"DIM its header alone", "pc98_2hd.dim", ImageKind::Dim, [](V& b) { b.resize(256); }, true},
      {"DIM one byte short of its header", "pc98_2hd.dim", ImageKind::Dim,
       [](V& b) { b.resize(255); }, false},
      {"NHD header size at its fields' end", "pc98_hd.nhd", ImageKind::Nhd,
       [](V& b) { Put32(b, 0x110, kNhdFieldsEnd); }, true},
      {"NHD header size one short of its fields' end", "pc98_hd.nhd", ImageKind::Nhd,
       [](V& b) { Put32(b, 0x110, kNhdFieldsEnd - 1); }, false},
      {"NHD header size the file's", "pc98_hd.nhd", ImageKind::Nhd,
       [](V& b) { Put32(b, 0x110, static_cast<uint32_t>(b.size())); }, true},
      {"NHD header size one past the file", "pc98_hd.nhd", ImageKind::Nhd,
       [](V& b) { Put32(b, 0x110, static_cast<uint32_t>(b.size() + 1)); }, false},
      {"NHD file one byte short of its fields", "pc98_hd.nhd", ImageKind::Nhd,
       [](V& b) {
         b.resize(kNhdFieldsEnd - 1);
         Put32(b, 0x110, kNhdFieldsEnd - 1);
       },
       false},
      {"HDI header size one short", "pc98_hd.hdi", ImageKind::Hdi,
       [](V& b) { Put32(b, 8, 4096 - 1); }, false},
      {"HDI header size one long", "pc98_hd.hdi", ImageKind::Hdi,
       [](V& b) { Put32(b, 8, 4096 + 1); }, false},
      {"HDI header of 32 bytes", "pc98_hd.hdi", ImageKind::Hdi,
       [](V& b) {
         b.erase(b.begin() + 32, b.begin() + 4096);
         Put32(b, 8, 32);
       },
       true},
      {"HDI header of 31 bytes", "pc98_hd.hdi", ImageKind::Hdi,
       [](V& b) {
         b.erase(b.begin() + 31, b.begin() + 4096);
         Put32(b, 8, 31);
       },
       false},
      {"HDI a byte more than its sizes", "pc98_hd.hdi", ImageKind::Hdi,
       [](V& b) { b.push_back(0); }, false},
      {"FDI header size one short", "floppy144.fdi", ImageKind::Fdi,
       [](V& b) { Put32(b, 8, 4096 - 1); }, false},
      {"FDI header size one long", "floppy144.fdi", ImageKind::Fdi,
       [](V& b) { Put32(b, 8, 4096 + 1); }, false},
      {"FDI header of 31 bytes", "floppy144.fdi", ImageKind::Fdi,
       [](V& b) {
         b.erase(b.begin() + 31, b.begin() + 4096);
         Put32(b, 8, 31);
       },
       false},
      {"FDI a byte less than its sizes", "floppy144.fdi", ImageKind::Fdi,
       [](V& b) { b.pop_back(); }, false},
      {"THD a byte more", "pc98_hd.thd", ImageKind::Thd, [](V& b) { b.push_back(0); }, false},
      {"THD a byte less", "pc98_hd.thd", ImageKind::Thd, [](V& b) { b.pop_back(); }, false},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = ReadWholeFile(FixturePath(c.fixture));
    ASSERT_FALSE(bytes.empty()) << c.what;
    c.change(bytes);
    MemoryByteSource source(bytes.data(), bytes.size());
    ImageFile file;
    file.Source = &source;
    EXPECT_EQ(Takes(*FindImageFormat(c.kind), file), c.taken) << c.what;
    if (c.taken) {
      EXPECT_EQ(OpenedKind(bytes), c.kind) << c.what;
    }
  }
}

// The data of logical sector n of the D88 fixtures, 512-byte sectors stored in order.
constexpr uint64_t D88Data(uint32_t n) { return 0x2B0 + uint64_t{n} * (16 + 512) + 16; }

// A D88 sector whose read comes back short: what arrived is delivered and the read fails as
// a device error, or as an image that holds only part of the sector where the file ended;
// never as a CRC error, even for the sector that stores one, and nothing is written past
// what arrived.
TEST(ImageFormatsTest, AShortReadOfAD88Sector) {
  const struct {
    const char* what;
    const char* fixture;
    uint32_t sector;
    uint64_t stop;
    int error;
    size_t delivered;
    ReadFailure why;
  } cases[] = {
      {"EIO halfway", "floppy144.d88", 5, D88Data(5) + 200, EIO, 200, ReadFailure::DeviceError},
      {"EIO at the first byte", "floppy144.d88", 5, D88Data(5), EIO, 0, ReadFailure::DeviceError},
      {"EIO at the last byte", "floppy144.d88", 5, D88Data(5) + 511, EIO, 511,
       ReadFailure::DeviceError},
      {"the file ends halfway", "floppy144.d88", 5, D88Data(5) + 200, 0, 200,
       ReadFailure::EndsInside},
      {"EIO in the sector with a CRC error", "damaged.d88", 3, D88Data(3) + 100, EIO, 100,
       ReadFailure::DeviceError},
      {"the file ends in the sector with a CRC error", "damaged.d88", 3, D88Data(3) + 100, 0, 100,
       ReadFailure::EndsInside},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = ReadWholeFile(FixturePath(c.fixture));
    ASSERT_FALSE(bytes.empty()) << c.what;
    // Error 0: the read ends short as if the file had become shorter after it was opened.
    FaultySource source(bytes, c.stop, c.error);
    ImageFile file;
    file.Source = &source;
    std::unique_ptr<DiskImage> image = MakeD88Image(file);
    ASSERT_NE(image, nullptr) << c.what;
    std::vector<uint8_t> buffer(2048, kUntouched);
    SectorRead read = image->ReadSector(c.sector, 0, buffer.data(), buffer.size());
    EXPECT_FALSE(read.Ok) << c.what;
    EXPECT_EQ(read.Why, c.why) << c.what;
    EXPECT_EQ(read.Error, c.error) << c.what;
    EXPECT_EQ(read.Delivered, c.delivered) << c.what;
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<long>(c.delivered),
                           bytes.begin() + static_cast<long>(D88Data(c.sector))))
        << c.what;
    EXPECT_EQ(std::count(buffer.begin() + static_cast<long>(c.delivered), buffer.end(), kUntouched),
              static_cast<long>(buffer.size() - c.delivered))
        << c.what;
    // The sector before reads whole.
    SectorRead before = image->ReadSector(c.sector - 1, 0, buffer.data(), buffer.size());
    EXPECT_TRUE(before.Ok) << c.what;
    EXPECT_EQ(before.Delivered, 512u) << c.what;
  }
}

// D88 sectors read by the rules of every sector list: a stored status other than a data
// CRC error says why a sector fails before its missing data does, as for NFD.
TEST(ImageFormatsTest, D88SectorsFollowTheSectorListRules) {
  const struct {
    uint8_t status;
    uint16_t dataSize;
    bool ok;
    ReadFailure why;
    size_t delivered;
  } cases[] = {
      {0x00, 512, true, ReadFailure::None, 512},     {0xB0, 512, false, ReadFailure::CrcError, 512},
      {0xE0, 512, false, ReadFailure::BadStatus, 0}, {0xE0, 0, false, ReadFailure::BadStatus, 0},
      {0xA0, 0, false, ReadFailure::BadStatus, 0},   {0x00, 0, false, ReadFailure::NoData, 0},
  };
  for (const auto& c : cases) {
    std::string what = std::to_string(c.status) + " " + std::to_string(c.dataSize);
    std::vector<uint8_t> bytes = ReadWholeFile(FixturePath("floppy144.d88"));
    ASSERT_FALSE(bytes.empty());
    // The last sector's header, after which no header is read that its data size could move.
    const size_t header = 0x2B0 + (2880 - 1) * (16 + 512);
    bytes[header + 8] = c.status;
    Put16(bytes, header + 0x0E, c.dataSize);
    MemoryByteSource source(bytes.data(), bytes.size());
    ImageFile file;
    file.Source = &source;
    std::unique_ptr<DiskImage> image = MakeD88Image(file);
    ASSERT_NE(image, nullptr) << what;
    std::vector<uint8_t> buffer(2048, kUntouched);
    SectorRead read = image->ReadSector(2879, 0, buffer.data(), buffer.size());
    EXPECT_EQ(read.Ok, c.ok) << what;
    EXPECT_EQ(read.Why, c.why) << what;
    EXPECT_EQ(read.Delivered, c.delivered) << what;
    bool stored = c.why == ReadFailure::BadStatus || c.why == ReadFailure::CrcError;
    EXPECT_EQ(read.Status, stored ? c.status : 0) << what;
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), kUntouched),
              static_cast<long>(buffer.size() - c.delivered))
        << what;
  }
}

}  // namespace
}  // namespace zonpel::testing
