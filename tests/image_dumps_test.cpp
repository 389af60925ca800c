// The program end to end over D88, FDI and partitioned images: each dumps and summarises
// exactly as the raw image it was made from, and a damaged D88 ends its dump where its
// sectors stop delivering data.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host_drive_fixture.h"
#include "run_program.h"

namespace zonpel::testing {
namespace {

// Runs the program on drive A: over image in a scratch directory, with only the variables
// given and standard input empty.
ProgramRun RunOnImage(const std::string& image, std::vector<std::string> args,
                      std::vector<std::string> env = {}) {
  ScratchDirectory dir;
  env.push_back("ZONPEL_DRIVE_A=" + image);
  return RunProgram(std::move(args), std::move(env), dir.Path());
}

// The first lines of text, each with its CR LF.
std::string FirstLines(const std::string& text, size_t lines) {
  size_t at = 0;
  for (size_t i = 0; i < lines && at != std::string::npos; ++i) {
    at = text.find("\r\n", at);
    if (at != std::string::npos) at += 2;
  }
  return at == std::string::npos ? text : text.substr(0, at);
}

TEST(ImageDumpsTest, EmulatorImagesDumpLikeTheirRawImage) {
  struct Case {
    const char* image;
    const char* raw;
  };
  const Case cases[] = {
      {"floppy144.d88", "floppy144.img"},
      {"floppy144.fdi", "floppy144.img"},
      {"pc98_2hd.d88", "pc98_2hd.img"},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"A:"}, {"A:", "-D"}, {"A:", "-B5", "-L3", "-C", "-0"}};
  for (const Case& c : cases) {
    for (const auto& command : commands) {
      ProgramRun raw = RunOnImage(FixturePath(c.raw), command);
      ProgramRun image = RunOnImage(FixturePath(c.image), command);
      std::string what = std::string(c.image) + " " + command.back();
      EXPECT_EQ(raw.status, 0) << what;
      EXPECT_EQ(image.status, 0) << what;
      EXPECT_FALSE(raw.out.empty()) << what;
      EXPECT_TRUE(image.out == raw.out) << what;  // the whole dump, byte for byte
      EXPECT_EQ(image.err, "") << what;
    }
  }
}

TEST(ImageDumpsTest, DamagedD88EndsWhereItsDataEnds) {
  const std::string raw = FixturePath("floppy144.img");
  const std::string damaged = FixturePath("damaged.d88");
  // The page header takes four lines, a sector of 512 bytes 32 more.
  constexpr size_t kHeaderLines = 4;
  constexpr size_t kSectorLines = 32;

  // Sector 3 has a data CRC error: a normal dump ends quietly before it.
  ProgramRun normalRaw = RunOnImage(raw, {"A:", "-L8"});
  ProgramRun normal = RunOnImage(damaged, {"A:", "-L8"});
  EXPECT_EQ(normal.status, 0);
  EXPECT_TRUE(normal.out == FirstLines(normalRaw.out, kHeaderLines + 3 * kSectorLines));

  // Forced, the data of sector 3 is shown; sector 5 has no address mark and ends the dump.
  ProgramRun forcedRaw = RunOnImage(raw, {"A:", "-L8", "-G"});
  ProgramRun forced = RunOnImage(damaged, {"A:", "-L8", "-G"});
  EXPECT_EQ(forced.status, 0);
  EXPECT_TRUE(forced.out == FirstLines(forcedRaw.out, kHeaderLines + 5 * kSectorLines));
  EXPECT_GT(forced.out.size(), normal.out.size());
}

TEST(ImageDumpsTest, PartitionedDiskDumpsItsFatPartition) {
  // The FAT16 partition alone, as a raw image of its own.
  ScratchDirectory dir;
  std::vector<uint8_t> disk = ReadWholeFile(FixturePath("partitioned.img"));
  ASSERT_EQ(disk.size(), 32768u * 512);
  const std::string partition = dir.File("partition2.img");
  WriteWholeFile(partition, std::vector<uint8_t>(disk.begin() + 4096 * 512,
                                                 disk.begin() + (4096 + 16384) * 512));
  for (const auto& command : std::vector<std::vector<std::string>>{{"A:", "-L1"}, {"A:", "-D"}}) {
    ProgramRun alone = RunOnImage(partition, command);
    ProgramRun whole = RunOnImage(FixturePath("partitioned.img"), command);
    ProgramRun named =
        RunOnImage(FixturePath("partitioned.img"), command, {"ZONPEL_PARTITION_A=2"});
    EXPECT_EQ(whole.status, 0) << command.back();
    EXPECT_FALSE(alone.out.empty()) << command.back();
    EXPECT_TRUE(whole.out == alone.out) << command.back();
    EXPECT_TRUE(named.out == alone.out) << command.back();
  }
}

}  // namespace
}  // namespace zonpel::testing
