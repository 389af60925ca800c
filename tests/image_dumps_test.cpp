// The program end to end over D88, FDI and partitioned images: each dumps and summarises
// exactly as the raw image it was made from, and a damaged D88 ends its dump where its
// sectors stop delivering data.
#include <gtest/gtest.h>

#include <functional>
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

// The PC-98 containers: the floppies (whose last sector, beyond the FAT's clusters, has a
// data CRC status) and the hard disks, whose drive is the FAT partition of their PC-98
// table. Forced mode reads past the clusters to the end of the disk.
struct ContainerCase {
  const char* name;  // of the test
  const char* image;
  const char* raw;
};

class Pc98Container : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(Pc98Container, DumpsLikeItsRawImage) {
  const ContainerCase& c = GetParam();
  const std::vector<std::vector<std::string>> commands = {
      {"A:"}, {"A:", "-D"}, {"A:", "-G", "-D"}, {"A:", "-G"}};
  for (const auto& command : commands) {
    ProgramRun raw = RunOnImage(FixturePath(c.raw), command);
    ProgramRun image = RunOnImage(FixturePath(c.image), command);
    std::string what =
        std::string(c.image) + " " + command[1 % command.size()] + " " + command.back();
    EXPECT_EQ(raw.status, 0) << what;
    EXPECT_EQ(image.status, 0) << what;
    EXPECT_FALSE(raw.out.empty()) << what;
    EXPECT_TRUE(image.out == raw.out) << what;  // the whole dump, byte for byte
  }
}

INSTANTIATE_TEST_SUITE_P(
    ImageDumps, Pc98Container,
    ::testing::Values(ContainerCase{"NfdR0", "pc98_2hd.nfd", "pc98_2hd.img"},
                      ContainerCase{"NfdR1", "pc98_2hd_r1.nfd", "pc98_2hd.img"},
                      ContainerCase{"Dim", "pc98_2hd.dim", "pc98_2hd.img"},
                      ContainerCase{"Nhd", "pc98_hd.nhd", "pc98_hd_fat.img"},
                      ContainerCase{"Hdi", "pc98_hd.hdi", "pc98_hd_fat.img"},
                      ContainerCase{"Thd", "pc98_hd.thd", "pc98_hd_fat.img"}),
    [](const ::testing::TestParamInfo<ContainerCase>& info) { return info.param.name; });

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

// Where a floppy container's sectors stop delivering, standard error says why: the NFD's
// last sector has a data CRC status, and a DIM track that is not stored has no data.
TEST(ImageDumpsTest, ContainerDumpsSayWhyTheyStop) {
  ScratchDirectory dir;
  std::vector<uint8_t> dim = ReadWholeFile(FixturePath("pc98_2hd.dim"));
  dim[1 + 3] = 0;  // track 3, sectors 0x18 to 0x1F
  dim.erase(dim.begin() + 256 + 24 * 1024, dim.begin() + 256 + 32 * 1024);
  WriteWholeFile(dir.File("gap.dim"), dim);
  struct Case {
    std::string image;
    std::vector<std::string> command;
    const char* first;  // the address of the first line, which the dump shows
    std::string err;
  };
  const Case cases[] = {
      {FixturePath("pc98_2hd.nfd"),
       {"A:", "-B4CE", "-L2"},
       " 033800 ",
       "zonpel: A: the dump stops at sector 04CF: the image stores a CRC error in its data\n"},
      {FixturePath("pc98_2hd_r1.nfd"),
       {"A:", "-B4CE", "-L2"},
       " 033800 ",
       "zonpel: A: the dump stops at sector 04CF: the image stores a CRC error in its data\n"},
      {dir.File("gap.dim"),
       {"A:", "-B10", "-L10"},
       " 004000 ",
       "zonpel: A: the dump stops at sector 0018: the image holds no data for it\n"},
  };
  for (const Case& c : cases) {
    ProgramRun run = RunOnImage(c.image, c.command);
    EXPECT_EQ(run.status, 0) << c.image;
    EXPECT_NE(run.out.find(c.first), std::string::npos) << c.image;
    EXPECT_EQ(run.err, c.err) << c.image;
  }
}

// logical.img: a primary non-FAT partition, then logical drives 5 (non-FAT), 6 and 7 (FAT).
TEST(ImageDumpsTest, LogicalDrivesDumpLikeTheirOwnImages) {
  ScratchDirectory dir;
  std::vector<uint8_t> disk = ReadWholeFile(FixturePath("logical.img"));
  ASSERT_EQ(disk.size(), 6144u * 512);
  struct Case {
    const char* partition;  // nullptr: unset
    size_t first, sectors;
  };
  const Case cases[] = {{nullptr, 768, 2048}, {"6", 768, 2048}, {"7", 2880, 3264}};
  for (const Case& c : cases) {
    const std::string alone = dir.File("alone.img");
    WriteWholeFile(alone, std::vector<uint8_t>(disk.begin() + c.first * 512,
                                               disk.begin() + (c.first + c.sectors) * 512));
    std::vector<std::string> env;
    if (c.partition != nullptr) env.push_back(std::string("ZONPEL_PARTITION_A=") + c.partition);
    for (const auto& command :
         std::vector<std::vector<std::string>>{{"A:", "-L3"}, {"A:", "-D"}, {"A:", "-G", "-D"}}) {
      std::string what = std::string(c.partition ? c.partition : "unset") + " " + command.back();
      ProgramRun own = RunOnImage(alone, command);
      ProgramRun logical = RunOnImage(FixturePath("logical.img"), command, env);
      EXPECT_EQ(logical.status, 0) << what;
      EXPECT_FALSE(own.out.empty()) << what;
      EXPECT_TRUE(logical.out == own.out) << what;
    }
  }
}

// An offset makes any container's data a raw drive: the HDI's FAT partition from its
// byte, whatever the headers and tables in front of it.
TEST(ImageDumpsTest, OffsetDumpsTheRawBytesFromThere) {
  const std::string offset = "ZONPEL_OFFSET_A=" + std::to_string(4096 + 2 * 270336);
  for (const auto& command :
       std::vector<std::vector<std::string>>{{"A:", "-L3"}, {"A:", "-D"}, {"A:", "-G", "-D"}}) {
    ProgramRun raw = RunOnImage(FixturePath("pc98_hd_fat.img"), command);
    ProgramRun image = RunOnImage(FixturePath("pc98_hd.hdi"), command, {offset});
    EXPECT_EQ(image.status, 0) << command.back();
    EXPECT_TRUE(image.out == raw.out) << command.back();
  }
}

// Headers and tables that lie, and settings that name what is not there: never a drive
// made of someone else's bytes.
TEST(ImageDumpsTest, LyingContainersAreNoDrive) {
  ScratchDirectory dir;
  int made = 0;
  auto changed = [&](const char* base, const std::function<void(std::vector<uint8_t>&)>& change) {
    std::vector<uint8_t> bytes = ReadWholeFile(FixturePath(base));
    change(bytes);
    // A file of its own for each case: the table is made before any case runs.
    std::string path = dir.File(std::to_string(++made) + "-" + base);
    WriteWholeFile(path, bytes);
    return path;
  };
  using V = std::vector<uint8_t>;
  auto put32 = [](V& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  // Logical drives 6 and 7 made non-FAT, and the third record linked back to the second.
  const std::string looping = changed("logical.img", [&](V& b) {
    b[767 * 512 + 446 + 4] = 0x83;
    b[2879 * 512 + 446 + 4] = 0x83;
    put32(b, 2879 * 512 + 446 + 16 + 8, 767 - 128);
  });
  struct Case {
    std::string what, image;
    std::vector<std::string> env;
    std::string reason;  // the end of the line on standard error; empty: not looked at
  };
  // A lying header makes the file raw, whose sector 0 is then no boot sector.
  const std::string kNotFat = " holds no valid FAT boot sector; -G dumps it anyway";
  const Case cases[] = {
      {"NHD header size past the end",
       changed("pc98_hd.nhd", [&](V& b) { put32(b, 0x110, 0xFFFFFFF0); }),
       {},
       kNotFat},
      {"NHD cylinders that overflow",
       changed("pc98_hd.nhd",
               [&](V& b) {
                 put32(b, 0x114, 0xFFFFFFFF);
                 b[0x118] = 0xFF;
                 b[0x119] = 0xFF;
                 b[0x11A] = 0xFF;
                 b[0x11B] = 0xFF;
               }),
       {},
       kNotFat},
      {"HDI data size one over",
       changed("pc98_hd.hdi", [&](V& b) { put32(b, 12, 811009); }),
       {},
       kNotFat},
      {"THD one cylinder more", changed("pc98_hd.thd", [&](V& b) { b[0] += 1; }), {}, kNotFat},
      {"NFD r0 header size past the end",
       changed("pc98_2hd.nfd", [&](V& b) { put32(b, 0x110, 0xFFFFFFF0); }),
       {},
       kNotFat},
      {"NFD r1 track block past the end",
       changed("pc98_2hd_r1.nfd", [&](V& b) { put32(b, 0x120 + 4 * 3, 0x7FFFFFF0); }),
       {},
       kNotFat},
      {"NFD r1 sector counts past the end",
       changed("pc98_2hd_r1.nfd", [&](V& b) { put32(b, 0x3C0, 0xFFFFFFFF); }),
       {},
       kNotFat},
      {"DIM media type unknown", changed("pc98_2hd.dim", [&](V& b) { b[0] = 4; }), {}, kNotFat},
      {"PC-98 partition 2 beyond the disk",
       changed("pc98_hd.thd", [&](V& b) { b[256 + 256 + 32 + 10] = 0xFF; }),
       {"ZONPEL_PARTITION_A=2"},
       ": partition 2 does not exist"},
      {"PC-98 partition 9 of a table of 8",
       FixturePath("pc98_hd.thd"),
       {"ZONPEL_PARTITION_A=9"},
       ": partition 9 does not exist"},
      {"PC-98 partition 3 empty",
       FixturePath("pc98_hd.nhd"),
       {"ZONPEL_PARTITION_A=3"},
       ": partition 3 does not exist"},
      {"logical drive 8 of three",
       FixturePath("logical.img"),
       {"ZONPEL_PARTITION_A=8"},
       ": partition 8 does not exist"},
      {"looping chain with no FAT drive",
       looping,
       {},
       " (it looks like a disk whose partition table names no FAT partition); -G dumps it anyway"},
      {"PC-98 table with no FAT partition",
       changed("pc98_hd.nhd", [&](V& b) { b[512 + 512 + 32 + 1] = 0x84; }),
       {},
       " (it looks like a hard disk whose PC-98 partition table names no FAT partition); -G dumps "
       "it anyway"},
      {"PC-98 partition that is not FAT",
       FixturePath("pc98_hd.nhd"),
       {"ZONPEL_PARTITION_A=1"},
       ": partition 1 of " + FixturePath("pc98_hd.nhd") +
           " holds no valid FAT boot sector; -G "
           "dumps it anyway"},
      {"a partition of a floppy",
       FixturePath("pc98_2hd.nfd"),
       {"ZONPEL_PARTITION_A=1"},
       ": partition 1 does not exist"},
      {"offset at the end",
       FixturePath("pc98_hd_fat.img"),
       {"ZONPEL_OFFSET_A=270336"},
       ": offset 270336 is at or past the end of the image (270336 bytes)"},
      {"offset not a number",
       FixturePath("pc98_hd_fat.img"),
       {"ZONPEL_OFFSET_A=0x10"},
       "zonpel: A: ZONPEL_OFFSET_A=0x10: not a byte offset in decimal digits"},
      {"partition 69",
       FixturePath("logical.img"),
       {"ZONPEL_PARTITION_A=69"},
       "zonpel: A: ZONPEL_PARTITION_A=69: not a partition number from 1 to 68"},
      {"a partition beside an offset, which takes no partition table",
       FixturePath("pc98_hd_fat.img"),
       {"ZONPEL_OFFSET_A=0", "ZONPEL_PARTITION_A=1"},
       "zonpel: A: ZONPEL_PARTITION_A and ZONPEL_OFFSET_A are both set: an offset takes the "
       "file from there on as a raw disk, with no partition table; set one of them"},
  };
  for (const Case& c : cases) {
    ProgramRun run = RunOnImage(c.image, {"A:", "-L1"}, c.env);
    EXPECT_EQ(run.status, 1) << c.what;
    // The refusal of a drive that cannot be dumped, and nothing of a dump.
    EXPECT_EQ(run.out.find("000000"), std::string::npos) << c.what;
    if (c.reason.empty()) continue;
    const std::string line = c.reason + "\n";
    EXPECT_EQ(run.err.rfind("zonpel: A: ", 0), 0u) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(line), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.what << ": one line";
  }
}

}  // namespace
}  // namespace zonpel::testing
