// A packed image cut short, end to end: once it is unpacked, its dump still says on standard
// error where it stops, to the terminal and with -F alike.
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

}  // namespace
}  // namespace zonpel::testing
