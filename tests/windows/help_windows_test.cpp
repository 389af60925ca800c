// --help and --version of zonpel.exe speak of Windows: how cmd and PowerShell set a
// variable, the real drives and their rights, the manual beside the program; never the
// POSIX shell's forms nor the Linux manual.
#include <gtest/gtest.h>

#include <string>

#include "windows_program.h"
#include "windows_test_support.h"

namespace {

using zonpel::testing::RunWindowsProgram;
using zonpel::testing::ScratchFolder;
using zonpel::testing::WindowsRun;

TEST(WindowsInfo, HelpSpeaksOfCmdPowerShellAndTheManualBesideTheProgram) {
  ScratchFolder dir;
  WindowsRun run = RunWindowsProgram({"--help"}, {}, dir.Path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  for (const char* part :
       {"set \"ZONPEL_DRIVE_A=floppy.img\"", "$env:ZONPEL_DRIVE_A = \"floppy.img\"; zonpel A: -L2",
        "Windows' own drive \\\\.\\X:", "Run as administrator", "| more",
        "The manual: zonpel.txt, beside zonpel.exe", " TMP."}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
  }
  for (const char* part : {"man zonpel", "ZONPEL_DRIVE_A=floppy.img zonpel", "| less", "TMPDIR"})
    EXPECT_EQ(run.out.find(part), std::string::npos) << part;
}

TEST(WindowsInfo, VersionNamesWindowsAndTheLicencesInTheZip) {
  ScratchFolder dir;
  WindowsRun run = RunWindowsProgram({"--version"}, {}, dir.Path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1),
            "zonpel " ZONPEL_VERSION " for Windows (x64)" +
                std::string(run.out.find("\r\n") != std::string::npos ? "\r\n" : "\n"));
  EXPECT_NE(run.out.find("licenses folder"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("share/doc"), std::string::npos);
}

}  // namespace
