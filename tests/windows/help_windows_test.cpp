// --help and --version of zonpel.exe speak of Windows: how cmd and PowerShell set a
// variable, the real drives and their rights, the manual beside the program; never the
// POSIX shell's forms nor the Linux manual.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows_program.h"
#include "windows_test_support.h"

namespace {

using zonpel::testing::RunWindowsProgram;
using zonpel::testing::ScratchFolder;
using zonpel::testing::WindowsRun;
using zonpel::testing::WriteNamedFile;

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

// In Japanese the help is the catalog's, found in locale\ beside zonpel.exe, and still speaks
// of cmd and PowerShell.
TEST(WindowsInfo, HelpInJapaneseSpeaksOfWindowsToo) {
  ScratchFolder dir;
  WindowsRun run = RunWindowsProgram({"--help"}, {"LC_ALL=ja_JP.UTF-8"}, dir.Path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  for (const char* part : {"使い方: zonpel ドライブ [オプション]...\n", "cmd での例:",
                           "PowerShell での例: $env:ZONPEL_DRIVE_A = \"floppy.img\"; zonpel A: -L2",
                           "マニュアル: zonpel.exe と同じフォルダの zonpel.txt"}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
  }
  EXPECT_EQ(run.out.find("Usage:"), std::string::npos);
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

// A command line that does not run as meant gets its line on standard error, redirected as
// UTF-8 with LF: a word that asks for help, a file given as the drive (named by how cmd and
// PowerShell set a variable); standard output keeps the refusal.
TEST(WindowsInfo, HintsOnStandardErrorSayWhatWasMeant) {
  ScratchFolder dir;
  WriteNamedFile(dir.Utf8Path("floppy.img"), std::string(512, '\0'));
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"-h"}, "zonpel: -h is not a drive; for help: zonpel --help\n"},
      {{"/?"}, "zonpel: /? is not a drive; for help: zonpel --help\n"},
      {{"floppy.img"},
       "zonpel: floppy.img is a file, not a drive (the word names drive F: by its first "
       "letter); name the file in ZONPEL_DRIVE_A: set \"ZONPEL_DRIVE_A=floppy.img\" (cmd) or "
       "$env:ZONPEL_DRIVE_A = \"floppy.img\" (PowerShell), then zonpel A:\n"},
      {{"A:", "-L", "2"},
       "zonpel: 2 is not an option: a value goes right after its letter, as in -L2; see "
       "zonpel --help\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    WindowsRun run = RunWindowsProgram(c.args, {"ZONPEL_DRIVE_F=nothing.img"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.out.empty());
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
