// The program end to end over fixture images: drives that cannot be dumped are refused with
// status 1, and forced mode with -D shows the probe's progress on standard output.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "host_drive_fixture.h"
#include "run_program.h"

namespace zonpel {
namespace {

using testing::FixturePath;
using testing::kCannotDumpBytes;
using testing::kCheckingBytes;
using testing::ProgressLine;
using testing::ScratchDirectory;

// Runs the program in directory with exactly the environment given and standard input at
// its end.
testing::ProgramRun RunZonpel(const std::string& directory, std::vector<std::string> args,
                              std::vector<std::string> env) {
  return testing::RunProgram(std::move(args), std::move(env), directory);
}

TEST(EndToEndGeometry, DrivesThatCannotBeDumpedAreRefused) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string err;  // why, on standard error
  } cases[] = {
      {"no such drive",
       {"Q:"},
       {"ZONPEL_DRIVE_A=" + FixturePath("floppy144.img")},
       "zonpel: Q: ZONPEL_DRIVE_Q is not set\n"},
      {"4096-byte sectors",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + FixturePath("sector4096.img")},
       "zonpel: A: its sectors of 4096 bytes are larger than the 2048 bytes that zonpel can "
       "dump\n"},
      {"4096-byte sectors, status",
       {"a:", "-D"},
       {"ZONPEL_DRIVE_A=" + FixturePath("sector4096.img")},
       "zonpel: A: its sectors of 4096 bytes are larger than the 2048 bytes that zonpel can "
       "dump\n"},
      {"no boot sector",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + FixturePath("notfat.bin")},
       "zonpel: A: " + FixturePath("notfat.bin") +
           " holds no valid FAT boot sector; -G dumps it anyway\n"},
      {"forced, no such drive", {"Q:", "-G"}, {}, "zonpel: Q: ZONPEL_DRIVE_Q is not set\n"},
  };
  for (const auto& c : cases) {
    ScratchDirectory dir;
    testing::ProgramRun o = RunZonpel(dir.Path(), c.args, c.env);
    EXPECT_EQ(o.status, 1) << c.name;
    EXPECT_EQ(o.out, kCannotDumpBytes) << c.name;
    EXPECT_EQ(o.err, c.err) << c.name;
  }
}

TEST(EndToEndGeometry, RefusalLeavesTheOutputFileEmpty) {
  ScratchDirectory dir;
  testing::ProgramRun o = RunZonpel(dir.Path(), {"A:", "-FOUT.TXT"},
                                    {"ZONPEL_DRIVE_A=" + FixturePath("sector4096.img")});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, kCannotDumpBytes);
  EXPECT_TRUE(testing::ReadWholeFile(dir.File("OUT.TXT")).empty());
  EXPECT_TRUE(std::filesystem::exists(dir.File("OUT.TXT")));
}

TEST(EndToEndGeometry, ForcedStatusOnATruncatedFloppyShowsEveryProbeRead) {
  // Sectors 0 to 2878 are whole and 2879 is half there, which forced mode counts as read.
  ScratchDirectory dir;
  testing::ProgramRun o =
      RunZonpel(dir.Path(), {"A:", "-G", "-D"}, {"ZONPEL_DRIVE_A=" + FixturePath("truncated.img")});
  std::string expected = "\r\n";
  for (unsigned s : {1024, 2048, 3072, 2560, 2816, 2944, 2880, 2848, 2864, 2872, 2876, 2878, 2879})
    expected += ProgressLine(s);
  EXPECT_EQ(o.status, 0);
  ASSERT_GE(o.out.size(), expected.size());
  EXPECT_EQ(o.out.substr(0, expected.size()), expected);
  // What follows is the summary, with no further progress line.
  EXPECT_EQ(o.out.find(kCheckingBytes, expected.size()), std::string::npos);
  EXPECT_EQ(o.err, "");
}

}  // namespace
}  // namespace zonpel
