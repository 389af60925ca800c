// The drive geometry: the drive-space result and its refusals, the forced measurement of the
// sector size, and the size probe with its exact read sequence.
#include "disk/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fake_dos.h"
#include "test_support.h"

namespace zonpel {
namespace {

using testing::FakeDos;
using testing::FakeSector;
using testing::kCannotDumpBytes;
using testing::ProgressLine;

// The sectors that reads asked for, one entry per ReadSector call: forced mode makes a second
// attempt at the same sector after a failure, which is folded here.
std::vector<uint16_t> ReadSectors(const FakeDos& dos) {
  std::vector<uint16_t> sectors;
  // Only neighbouring repeats are folded, so a sector read again after a different one still shows
  // twice and the order of the probe stays visible.
  for (const auto& call : dos.reads)
    if (sectors.empty() || sectors.back() != call.first) sectors.push_back(call.first);
  return sectors;
}

// The run state is built from dos, so dos has to stay declared before it. Tests that loop over
// cases make their own pair instead, so that console text, reads and refusals start empty for each
// case.
class Geometry : public ::testing::Test {
 protected:
  FakeDos dos;
  RunState run{dos};

  void SetUp() override { run.Settings.DumpOutput = &dos.Console(); }
  void Forced(bool status) {
    run.Settings.ForcedMode = 1;
    run.Settings.StatusMode = status ? 1 : 0;
  }
  // Sectors 0 to last read whole (512 bytes of zeros, success); every other one fails with
  // nothing delivered.
  void ReadableUpTo(int last) {
    dos.reader = [last](uint16_t first, uint8_t* buffer, size_t) {
      // The int limit lets a caller pass -1, below sector 0, to make every read fail. The fill is
      // 512 bytes whatever the buffer's size, so the buffer must hold at least that many.
      if (first > last) return 1;
      std::fill(buffer, buffer + 512, 0x00);
      return 0;
    };
  }
};

// The sector total is clusters times sectors per cluster, kept in 16 bits: 8 * 10000 = 80000
// becomes 80000 - 65536 = 14464, and 0xFFFF * 100 becomes 0xFF9C. A wrapped total is no reason for
// refusal.
TEST_F(Geometry, NormalModeTakesTheDriveSpaceAnswer) {
  const struct {
    DriveSpace space;
    int expected;
    uint16_t totalSectors;
  } cases[] = {
      {{4, 0, 512, 16000}, 0, 64000},     {{8, 0, 512, 10000}, 0, 14464},  // 80000 wraps at 65536
      {{0xFFFE, 0, 512, 0xFFFF}, 0, 2},    // 0xFFFE * 0xFFFF wraps to 2
      {{1, 0, 2048, 100}, 0, 100},         // the largest sector the buffer holds
      {{1, 0, 0, 2847}, 1, 2847},          // no sector size
      {{0xFFFF, 0, 0, 0}, 1, 0},           // no such drive
      {{0xFFFF, 0, 512, 100}, 1, 0xFF9C},  // no such drive, whatever else it says
      {{1, 0, 4096, 100}, 1, 100},         // a sector larger than the buffer
      {{1, 0, 2049, 100}, 1, 100},
  };
  for (const auto& c : cases) {
    FakeDos local;
    RunState r(local);
    local.space = c.space;
    std::string label = std::to_string(c.space.SectorsPerCluster) + "/" +
                        std::to_string(c.space.BytesPerSector) + "/" +
                        std::to_string(c.space.TotalClusters);
    EXPECT_EQ(EstablishDriveGeometry(r, 0), c.expected) << label;
    // These hold for refused drives too: the answer is stored in the geometry even when the return
    // value is 1.
    EXPECT_EQ(r.Geometry.SectorsPerCluster, c.space.SectorsPerCluster) << label;
    EXPECT_EQ(r.Geometry.BytesPerSector, c.space.BytesPerSector) << label;
    EXPECT_EQ(r.Geometry.TotalSectors, c.totalSectors) << label;
    EXPECT_EQ(local.ConsoleBytes(), c.expected == 0 ? "" : kCannotDumpBytes) << label;
    EXPECT_TRUE(local.reads.empty()) << label;
  }
}

TEST_F(Geometry, DriveNumberIsTheIndexPlusOneInEightBits) {
  dos.space = {1, 0, 512, 2847};
  // Index 255 plus one wraps to drive number 0, the last query expected below.
  for (uint8_t index : {0, 2, 25, 204, 255}) EXPECT_EQ(EstablishDriveGeometry(run, index), 0);
  EXPECT_EQ(dos.spaceQueries, (std::vector<uint8_t>{1, 3, 26, 205, 0}));
}

TEST_F(Geometry, RefusalGoesToTheConsoleNeverToTheOutputFile) {
  // Replaces the console that SetUp chose; with both outputs on the console, a refusal sent to the
  // wrong one would go unnoticed.
  run.Settings.DumpOutput = dos.OpenOutputFile("OUT.TXT");
  EXPECT_EQ(EstablishDriveGeometry(run, 0), 1);
  EXPECT_EQ(dos.ConsoleBytes(), kCannotDumpBytes);
  EXPECT_EQ(dos.FileBytes("OUT.TXT"), "");
}

// The buffer is filled with question marks (0x3F) before the read, and the size comes from how far
// they were overwritten, rounded down to a multiple of 16: 500 bytes give 31 * 16 = 496, and 15
// give 0, which is refused.
TEST_F(Geometry, ForcedModeMeasuresWhatTheReadOfSectorZeroLeft) {
  auto sector = [](size_t size, bool ok) { return FakeSector{std::vector<uint8_t>(size, 0), ok}; };
  std::vector<uint8_t> last3F(512, 0x00);
  // A data byte equal to the fill looks undelivered, so 511 bytes seem to have arrived and 496 are
  // measured.
  last3F[511] = 0x3F;
  const struct {
    const char* name;
    FakeSector sector;
    uint16_t bytesPerSector;
  } cases[] = {
      {"512 delivered", sector(512, true), 512},
      {"2048 delivered", sector(2048, true), 2048},
      {"4096 delivered, the buffer takes 2048", sector(4096, true), 2048},
      {"byte 511 is a question mark", {last3F, true}, 496},
      {"500 delivered", sector(500, true), 496},
      {"16 delivered", sector(16, true), 16},
      {"15 delivered", sector(15, true), 0},
      {"nothing delivered", sector(0, true), 0},
      {"failure, nothing delivered", sector(0, false), 0},
      {"failure with 512 delivered", sector(512, false), 512},
  };
  for (const auto& c : cases) {
    FakeDos local;
    RunState r(local);
    r.Settings.ForcedMode = 1;
    local.diskDrive = 4;
    bool allQuestionMarks = false;
    local.reader = [&](uint16_t first, uint8_t* buffer, size_t size) {
      // Taken before the copy below overwrites the buffer, since it tests what the caller put
      // there.
      allQuestionMarks = std::all_of(buffer, buffer + size, [](uint8_t b) { return b == 0x3F; });
      size_t n = std::min(size, c.sector.data.size());
      std::copy(c.sector.data.begin(), c.sector.data.begin() + n, buffer);
      // The status is returned after the bytes are delivered, so a failed read can still leave
      // data to measure.
      return first == 0 && c.sector.ok ? 0 : 1;
    };
    int returned = EstablishDriveGeometry(r, 4);
    EXPECT_EQ(r.Geometry.BytesPerSector, c.bytesPerSector) << c.name;
    // Success follows the measured size alone: the failed read that delivered 512 bytes still
    // returns 0.
    EXPECT_EQ(returned, c.bytesPerSector == 0 ? 1 : 0) << c.name;
    // Without status mode nothing probes for the last sector, so both counts are the fixed 65534.
    EXPECT_EQ(r.Geometry.SectorsPerCluster, 65534) << c.name;
    EXPECT_EQ(r.Geometry.TotalSectors, 65534) << c.name;
    EXPECT_EQ(local.ConsoleBytes(), returned == 0 ? "" : kCannotDumpBytes) << c.name;
    // One direct read of sector 0 into a buffer of question marks; DOS is not asked.
    ASSERT_EQ(local.reads.size(), 1u) << c.name;
    EXPECT_EQ(local.reads[0].drive, 4) << c.name;
    EXPECT_EQ(local.reads[0].first, 0) << c.name;
    EXPECT_EQ(local.reads[0].count, 1) << c.name;
    EXPECT_EQ(local.reads[0].bufferSize, kSectorBufferSize) << c.name;
    EXPECT_TRUE(allQuestionMarks) << c.name;
    EXPECT_TRUE(local.spaceQueries.empty()) << c.name;
  }
}

// The probe goes up in steps of 1024 until a read fails, then tries steps of 512 down to 1 from
// the last good sector, keeping those that succeed. For 2879, 3072 fails, so from 2048 it reaches
// 2560 and 2816, misses 2944 and 2880, then climbs from 2848 to 2879.
TEST_F(Geometry, ProbeReadSequences) {
  std::vector<uint16_t> everything;
  // The coarse steps end at 64512 because the next, 65536, does not fit in 16 bits. The counter is
  // an int so that this loop can pass its limit and end.
  for (int s = 1024; s <= 64512; s += 1024) everything.push_back(static_cast<uint16_t>(s));
  // Every fine step succeeds: each read is 1024 - step past the last coarse base.
  for (int step = 512; step >= 1; step /= 2)
    everything.push_back(static_cast<uint16_t>(64512 + 1024 - step));
  const struct {
    const char* name;
    // With -1 or 0 the reads and the result are the same, because the probe itself does not read
    // sector 0.
    int lastReadable;
    std::vector<uint16_t> reads;
    uint16_t expected;
  } cases[] = {
      {"sectors 0 to 2879",
       2879,
       {1024, 2048, 3072, 2560, 2816, 2944, 2880, 2848, 2864, 2872, 2876, 2878, 2879},
       2879},
      {"every sector", 65535, everything, 65535},
      {"nothing", -1, {1024, 512, 256, 128, 64, 32, 16, 8, 4, 2, 1}, 0},
      {"sector 0 only", 0, {1024, 512, 256, 128, 64, 32, 16, 8, 4, 2, 1}, 0},
  };
  for (const auto& c : cases) {
    FakeDos local;
    RunState r(local);
    r.Settings.ForcedMode = 1;
    r.Settings.StatusMode = 1;
    int last = c.lastReadable;
    local.reader = [last](uint16_t first, uint8_t* buffer, size_t) {
      if (static_cast<int>(first) > last) return 1;
      std::fill(buffer, buffer + 512, 0x00);
      return 0;
    };
    // The result is the number of the last readable sector, not a count: sectors 0 to 2879 give
    // 2879.
    EXPECT_EQ(ProbeLastSector(r, 0), c.expected) << c.name;
    EXPECT_EQ(ReadSectors(local), c.reads) << c.name;
    std::string expected = "\r\n";
    // Failed sectors get a progress line as well, but a second attempt at the same sector adds
    // none.
    for (uint16_t s : c.reads) expected += ProgressLine(s);
    EXPECT_EQ(local.ConsoleBytes(), expected) << c.name;
  }
}

TEST_F(Geometry, ForcedStatusModeProbesBeforeMeasuring) {
  Forced(true);
  ReadableUpTo(2879);
  EXPECT_EQ(EstablishDriveGeometry(run, 0), 0);
  EXPECT_EQ(run.Geometry.TotalSectors, 2879);
  EXPECT_EQ(run.Geometry.BytesPerSector, 512);
  EXPECT_EQ(run.Geometry.SectorsPerCluster, 65534);
  // The measuring read of sector 0 comes last and shows no progress line.
  std::vector<uint16_t> sectors = ReadSectors(dos);
  // Thirteen probe reads and the measuring read.
  ASSERT_EQ(sectors.size(), 14u);
  EXPECT_EQ(sectors.back(), 0);
  // Comparing the end of the console text shows that nothing was printed after the probe's last
  // line.
  EXPECT_EQ(dos.ConsoleBytes().substr(dos.ConsoleBytes().size() - ProgressLine(2879).size()),
            ProgressLine(2879));
}

TEST_F(Geometry, ForcedStatusModeRefusesANothingDriveAfterTheProgressLines) {
  Forced(true);
  EXPECT_EQ(EstablishDriveGeometry(run, 0), 1);
  std::string expected = "\r\n";
  for (uint16_t s : {1024, 512, 256, 128, 64, 32, 16, 8, 4, 2, 1}) expected += ProgressLine(s);
  EXPECT_EQ(dos.ConsoleBytes(), expected + kCannotDumpBytes);
  // The probe's result stays in the geometry although the drive is refused.
  EXPECT_EQ(run.Geometry.TotalSectors, 0);
}

TEST_F(Geometry, EachRefusalTellsTheServicesWhichTestRefusedIt) {
  struct Case {
    const char* name;
    bool forced;
    DriveSpace space;
    // Empty for an accepted drive, which reports nothing; the byte count is nonzero only for a
    // sector that is too large.
    std::vector<FakeDos::Refused> want;
  };
  const Case cases[] = {
      {"a drive", false, {1, 0, 512, 2847}, {}},
      {"no such drive", false, {0xFFFF, 0, 0, 0}, {{3, Refusal::NoSuchDrive, 0}}},
      {"no sector size", false, {1, 0, 0, 2847}, {{3, Refusal::NoSectorSize, 0}}},
      {"sectors too large", false, {1, 0, 4096, 100}, {{3, Refusal::SectorTooLarge, 4096}}},
      {"forced, nothing read", true, {}, {{3, Refusal::NothingRead, 0}}},
  };
  for (const Case& c : cases) {
    FakeDos local;
    RunState r(local);
    local.space = c.space;
    r.Settings.ForcedMode = c.forced ? 1 : 0;
    EstablishDriveGeometry(r, 3);
    // An assertion, because the loop below indexes refusals by the expected count.
    ASSERT_EQ(local.refusals.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(local.refusals[i].drive, c.want[i].drive) << c.name;
      EXPECT_EQ(local.refusals[i].why, c.want[i].why) << c.name;
      EXPECT_EQ(local.refusals[i].bytesPerSector, c.want[i].bytesPerSector) << c.name;
    }
  }
}

}  // namespace
}  // namespace zonpel
