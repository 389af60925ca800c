// An archive of many files and no member named: the reason lists the first 40 of them and
// counts the rest, end to end over a tar that tar makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "test_support.h"

namespace zonpel::testing {
namespace {

TEST(MemberList, FortyMembersAreNamedAndTheRestCounted) {
  for (int files : {40, 41, 45}) {
    ScratchDirectory dir;
    std::vector<std::string> tar = {"/bin/tar", "-cf", dir.File("many.tar"), "-C", dir.Path()};
    for (int i = 1; i <= files; ++i) {
      std::string name = "m" + std::to_string(100 + i) + ".img";
      WriteFileText(dir.File(name), "x");
      tar.push_back(name);
    }
    ASSERT_EQ(RunCommand(tar, {}, dir.Path(), "", 20000).status, 0) << "tar";
    ProgramRun run = RunProgram({"A:"}, {"ZONPEL_DRIVE_A=" + dir.File("many.tar")}, dir.Path());
    EXPECT_EQ(run.status, 1) << files;
    std::string expected = "zonpel: A: " + dir.File("many.tar") + ": the tar archive holds " +
                           std::to_string(files) + " files; ZONPEL_MEMBER_A picks one:\n";
    for (int i = 1; i <= files && i <= 40; ++i) {
      expected += "zonpel: A:   m" + std::to_string(100 + i) + ".img\n";
    }
    if (files > 40) expected += "zonpel: A:   and " + std::to_string(files - 40) + " more\n";
    EXPECT_EQ(run.err.substr(0, expected.size()), expected) << files;
    EXPECT_EQ(run.err.find("more\n", expected.size()), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace zonpel::testing
