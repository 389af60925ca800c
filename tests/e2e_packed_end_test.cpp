// Packed files end to end: an image cut short still says on standard error where its dump
// stops once it is unpacked, to the terminal and with -F alike; what an LZH header's mark is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "test_support.h"

namespace zonpel::testing {
namespace {

TEST(PackedImageEnd, TheDumpOfAnUnpackedImageSaysWhereItStops) {
  ScratchDirectory dir;
  std::vector<uint8_t> image = ReadWholeFile(FixturePath("archives/disk160.img"));
  ASSERT_GT(image.size(), 100000u);
  image.resize(100000);  // sector 0xC3 (512 bytes each) is cut
  WriteWholeFile(dir.File("half.img"), image);
  ASSERT_EQ(RunCommand({"/bin/gzip", "-k", dir.File("half.img")}, {}, dir.Path(), "", 20000).status,
            0);
  const std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + dir.File("half.img.gz")};
  const std::string line =
      "zonpel: A: the dump stops at sector 00C3: the image holds only part of the sector\n";
  ProgramRun plain = RunProgram({"A:"}, {"ZONPEL_DRIVE_A=" + dir.File("half.img")}, dir.Path());
  ProgramRun packed = RunProgram({"A:"}, env, dir.Path());
  EXPECT_EQ(packed.status, 0);
  EXPECT_EQ(packed.err, line);
  EXPECT_TRUE(packed.out == plain.out);
  ProgramRun toFile = RunProgram({"A:", "-Fout.dmp"}, env, dir.Path());
  EXPECT_EQ(toFile.status, 0);
  EXPECT_EQ(toFile.err, line);
  const std::vector<uint8_t> dumped = ReadWholeFile(dir.File("out.dmp"));
  EXPECT_TRUE(std::string(dumped.begin(), dumped.end()) == plain.out);
}

// An LZH archive is known by "-lh?-" or "-lz?-" two bytes in; a mark off by one byte is an
// image like any other.
TEST(PackedImageEnd, AnLzhArchiveIsKnownByEachByteOfItsMark) {
  const struct {
    std::string head;
    bool lzh;
  } cases[] = {
      {"-lh5-", true},  {"-lz5-", true},  {"-lzs-", true},  {"-lh0-", true},  {"_lh5-", false},
      {"-Lh5-", false}, {"-lq5-", false}, {"-lhx_", false}, {"-kh5-", false},
  };
  ScratchDirectory dir;
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = {0x20, 0x00};
    bytes.insert(bytes.end(), c.head.begin(), c.head.end());
    bytes.resize(2048, 0);
    WriteWholeFile(dir.File("head.bin"), bytes);
    ProgramRun run = RunProgram({"A:"}, {"ZONPEL_DRIVE_A=" + dir.File("head.bin")}, dir.Path());
    EXPECT_EQ(run.status, 1) << c.head;
    const std::string lzh = "zonpel: A: " + dir.File("head.bin") + ": cannot read the LZH archive";
    EXPECT_EQ(run.err.rfind(lzh, 0) == 0, c.lzh) << c.head << ": " << run.err;
  }
}

}  // namespace
}  // namespace zonpel::testing
