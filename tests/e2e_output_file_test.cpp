// The -F output file end to end: it is never allowed to replace a drive's own image.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host_drive_fixture.h"
#include "run_program.h"

namespace zonpel::testing {
namespace {

TEST(EndToEndOutputFile, NamingTheDrivesOwnImageLeavesTheImageWhole) {
  const std::vector<uint8_t> original = ReadWholeFile(FixturePath("floppy144.img"));
  ScratchDirectory dir;
  WriteWholeFile(dir.File("disk.img"), original);
  ASSERT_EQ(link(dir.File("disk.img").c_str(), dir.File("same.img").c_str()), 0);
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"same path", {"A:", "-Fdisk.img"}},
      {"another path to it", {"A:", "-F./disk.img", "-P"}},
      {"a hard link", {"A:", "-Fsame.img", "-D"}},
  };
  for (const auto& c : cases) {
    ProgramRun run = RunProgram(c.args, {"ZONPEL_DRIVE_A=" + dir.File("disk.img")}, dir.Path());
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, kCannotCreateBytes) << c.name;
    EXPECT_EQ(ReadWholeFile(dir.File("disk.img")), original) << c.name;
  }
}

TEST(EndToEndOutputFile, AnotherFileGetsWhatStandardOutputWouldHaveShown) {
  ScratchDirectory dir;
  const std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + FixturePath("floppy144.img")};
  ProgramRun plain = RunProgram({"A:", "-L1"}, env, dir.Path());
  ProgramRun toFile = RunProgram({"A:", "-L1", "-Fout.dmp"}, env, dir.Path());
  EXPECT_EQ(toFile.status, 0);
  EXPECT_EQ(toFile.out, "");
  const std::vector<uint8_t> file = ReadWholeFile(dir.File("out.dmp"));
  EXPECT_EQ(std::string(file.begin(), file.end()), plain.out);
}

}  // namespace
}  // namespace zonpel::testing
