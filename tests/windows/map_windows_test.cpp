// zonpel.exe --map and --find read the drive through the Windows host: the same lines as the
// Linux program's golden maps, and a search across a sector boundary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows_program.h"
#include "windows_test_support.h"

namespace {

using zonpel::testing::WindowsSourcePath;

zonpel::testing::WindowsRun MapRun(const std::string& image, const std::vector<std::string>& args) {
  zonpel::testing::ScratchFolder dir;
  return zonpel::testing::RunWindowsProgram(
      args, {"ZONPEL_DRIVE_A=" + WindowsSourcePath("tests/fixtures/map/" + image)}, dir.Path(), "");
}

TEST(WindowsMap, MapsAsTheGoldenFilesSay) {
  for (const char* name : {"map12", "map98", "map2k"}) {
    SCOPED_TRACE(name);
    zonpel::testing::WindowsRun run = MapRun(std::string(name) + ".img", {"--map", "A:"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out == zonpel::testing::ReadNamedFile(
                               WindowsSourcePath("tests/golden/map/" + std::string(name) + ".map")))
        << run.out;
  }
}

TEST(WindowsMap, FindsAcrossASectorBoundaryAndExitsAsGrepDoes) {
  zonpel::testing::WindowsRun found = MapRun("map12.img", {"--find", "A:", "SPANNING"});
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.out, "0038:1FC\tascii\tfile\t/SPAN.TXT\n");
  zonpel::testing::WindowsRun none = MapRun("map12.img", {"--find", "A:", "ABSENT"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
}

}  // namespace
