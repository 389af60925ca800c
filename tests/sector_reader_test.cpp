// Reading one sector: the plain read, the fill-pattern checks of forced mode, and the
// progress line that forced mode shows with -D.
#include "disk/sector_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_dos.h"

namespace zonpel {
namespace {

using testing::FakeDos;

// 検査中  セクタ (the text before the number of the progress line)
const std::string kChecking = "\x8C\x9F\x8D\xB8\x92\x86  \x83\x5A\x83\x4E\x83\x5E";

// Read asks for one sector of drive 0 into the run's own buffer, and the dump output is the fake's
// console. Tests that loop build a local fake instead, so that recorded reads and console text
// start empty for each case.
class SectorReader : public ::testing::Test {
 protected:
  FakeDos dos;
  RunState run{dos};

  void SetUp() override { run.Settings.DumpOutput = &dos.Console(); }
  uint16_t Read(uint16_t first) { return ReadSector(run, 0, run.Buffer.data(), 1, first); }
};

TEST_F(SectorReader, NormalModeIsOnePlainReadWithNoProgressLine) {
  // With forced mode off, the outcome of the one read decides the result: 0 for success, 1 for
  // failure, with no second attempt.
  for (bool ok : {true, false}) {
    FakeDos local;
    RunState r(local);
    r.Settings.StatusMode = 1;  // -D alone shows nothing
    local.diskDrive = 3;
    local.sectors[9] = {std::vector<uint8_t>(512, 0x00), ok};
    EXPECT_EQ(ReadSector(r, 3, r.Buffer.data(), 1, 9), ok ? 0 : 1);
    ASSERT_EQ(local.reads.size(), 1u);
    EXPECT_EQ(local.reads[0].drive, 3);
    EXPECT_EQ(local.reads[0].first, 9);
    EXPECT_EQ(local.reads[0].count, 1);
    EXPECT_EQ(local.reads[0].bufferSize, kSectorBufferSize);
    EXPECT_EQ(local.ConsoleBytes(), "");
  }
}

TEST_F(SectorReader, ForcedModeCountsAnOverwrittenPatternAsARead) {
  const std::vector<uint8_t> firstPattern = {0x78, 0x56, 0x34, 0x12};
  const std::vector<uint8_t> plain(512, 0x00);
  std::vector<uint8_t> beginsWithPattern = plain;
  std::copy(firstPattern.begin(), firstPattern.end(), beginsWithPattern.begin());
  // A failed forced read gives 0 once the first four bytes differ from the planted pattern. Two
  // bytes are enough: 00 00 34 12 is no longer 78 56 34 12. Data equal to the first pattern looks
  // like no delivery, so a second attempt runs over another pattern, and then the change shows.
  // With nothing delivered both patterns survive, giving 1 after two attempts.
  const struct {
    const char* name;
    std::vector<uint8_t> data;
    bool ok;
    uint16_t expected;
    size_t attempts;
  } cases[] = {
      {"success", plain, true, 0, 1},
      {"success, data begins with the first pattern", beginsWithPattern, true, 0, 1},
      {"success, nothing delivered", {}, true, 0, 1},
      {"failure with data", plain, false, 0, 1},
      {"failure with two bytes of data", {0x00, 0x00}, false, 0, 1},
      {"failure, data begins with the first pattern", beginsWithPattern, false, 0, 2},
      {"failure, nothing delivered", {}, false, 1, 2},
  };
  for (const auto& c : cases) {
    FakeDos local;
    RunState r(local);
    r.Settings.ForcedMode = 1;
    local.sectors[5] = {c.data, c.ok};
    EXPECT_EQ(ReadSector(r, 0, r.Buffer.data(), 1, 5), c.expected) << c.name;
    EXPECT_EQ(local.reads.size(), c.attempts) << c.name;
    for (const auto& call : local.reads) EXPECT_EQ(call.first, 5) << c.name;
    EXPECT_EQ(local.ConsoleBytes(), "") << c.name;  // no progress line without -D
  }
}

TEST_F(SectorReader, ForcedFailureLeavesTheSecondPatternInPlace) {
  run.Settings.ForcedMode = 1;
  run.Buffer.fill(0xEE);
  // Sector 1 was never set up in the fake, so both attempts fail and deliver nothing.
  EXPECT_EQ(Read(1), 1);
  EXPECT_EQ(run.Buffer[0], 0x21);
  EXPECT_EQ(run.Buffer[1], 0x43);
  EXPECT_EQ(run.Buffer[2], 0x65);
  EXPECT_EQ(run.Buffer[3], 0x87);
  EXPECT_EQ(run.Buffer[4], 0xEE);  // only the first four bytes are planted
}

TEST_F(SectorReader, ForcedModeWithStatusShowsOneProgressLinePerCallOnTheConsole) {
  run.Settings.ForcedMode = 1;
  run.Settings.StatusMode = 1;
  // The dump output is a file here, which shows that the progress line does not follow DumpOutput.
  TextStream* file = dos.OpenOutputFile("OUT.TXT");
  run.Settings.DumpOutput = file;
  dos.AddSector(7, 512, 0x00);
  EXPECT_EQ(Read(7), 0);      // one attempt
  EXPECT_EQ(Read(65535), 1);  // two attempts, still one line
  EXPECT_EQ(Read(123), 1);
  EXPECT_EQ(dos.reads.size(), 5u);
  // The number is right-aligned in six columns and each line ends in CR without LF, so the next
  // one covers it completely.
  EXPECT_EQ(dos.ConsoleBytes(),
            kChecking + "     7\r" + kChecking + " 65535\r" + kChecking + "   123\r");
  EXPECT_EQ(dos.FileBytes("OUT.TXT"), "");
}

}  // namespace
}  // namespace zonpel
