// zonpel.exe end to end where Windows differs: an image named by a Japanese path, a letter
// with no variable (the real drive, which is not there), and the refusals with their reasons
// on standard error while standard output keeps the messages' exact bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"
#include "windows_program.h"
#include "windows_test_support.h"

namespace {

using zonpel::testing::ReadNamedFile;
using zonpel::testing::RunWindowsProgram;
using zonpel::testing::ScratchFolder;
using zonpel::testing::WindowsRun;
using zonpel::testing::WindowsSourcePath;

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

TEST(WindowsRuns, AnImageOfAJapaneseNameIsOpenedByItsUnicodeName) {
  ScratchFolder dir;
  // "ディスク.img" in UTF-8.
  const std::string image = dir.Utf8Path("\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.img");
  zonpel::testing::WriteNamedFile(image, ReadNamedFile(WindowsSourcePath("samples/floppy.img")));
  WindowsRun run = RunWindowsProgram({"A:", "-L2"}, {"ZONPEL_DRIVE_A=" + image}, dir.Path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.out == ReadNamedFile(WindowsSourcePath("tests/golden/first_sectors.out")));
}

TEST(WindowsRuns, AProgramStartedWithoutStandardHandlesStillWritesItsFile) {
  ScratchFolder dir;
  WindowsRun run = RunWindowsProgram({"a:", "-P", "-F", "-C", "-B21", "-L2"},
                                     {"ZONPEL_DRIVE_A=" + WindowsSourcePath("samples/floppy.img")},
                                     dir.Path(), "", true);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(ReadNamedFile(dir.Utf8Path("a_DRIVE.DMP")) ==
              ReadNamedFile(WindowsSourcePath("tests/golden/file_page_mode.file")));
}

TEST(WindowsRuns, RefusalsKeepTheirMessageAndSayWhyOnStandardError) {
  ScratchFolder dir;
  const std::string floppy = WindowsSourcePath("samples/floppy.img");
  const std::string before = ReadNamedFile(floppy);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string out;     // standard output, exactly
    std::string reason;  // a part of the line on standard error
  } cases[] = {
      {"a letter with no variable is the real drive, here not there",
       {"Q:"},
       {},
       zonpel::testing::kCannotDumpBytes,
       "zonpel: Q: the drive \\\\.\\Q: does not exist, and ZONPEL_DRIVE_Q is not set\n"},
      {"a variable set but empty: no drive",
       {"A:"},
       {"ZONPEL_DRIVE_A="},
       zonpel::testing::kCannotDumpBytes,
       ""},
      {"an image that does not exist",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + dir.Utf8Path("none.img")},
       zonpel::testing::kCannotDumpBytes,
       // The path as it is: a backslash between names is no escape.
       "zonpel: A: cannot open " + dir.Utf8Path("none.img") + ": "},
      {"a folder",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + dir.Path()},
       zonpel::testing::kCannotDumpBytes,
       "zonpel: A: " + dir.Path() + " is a directory, not a disk image\n"},
      {"a partition number that is not one",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + floppy, "ZONPEL_PARTITION_A=9x"},
       zonpel::testing::kCannotDumpBytes,
       "zonpel: A: ZONPEL_PARTITION_A=9x: not a partition number from 1 to 68\n"},
      {"a sector size that is not one",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + floppy, "ZONPEL_SECTOR_SIZE_A=0x200"},
       zonpel::testing::kCannotDumpBytes,
       "zonpel: A: ZONPEL_SECTOR_SIZE_A=0x200: not a number from 1 to 65535\n"},
      {"no FAT boot sector",
       {"A:"},
       {"ZONPEL_DRIVE_A=" + WindowsSourcePath("tests/fixtures/notfat.bin")},
       zonpel::testing::kCannotDumpBytes,
       "notfat.bin holds no valid FAT boot sector; -G dumps it anyway\n"},
      {"the -F file is the drive's own image",
       {"A:", "-F" + floppy},
       {"ZONPEL_DRIVE_A=" + floppy},
       zonpel::testing::kCannotCreateBytes,
       ": cannot create the output file: the image of drive A:, which the dump would destroy\n"},
      {"the drive's own image by a name of other case (the same file index)",
       {"A:", "-F" + Upper(floppy)},
       {"ZONPEL_DRIVE_A=" + floppy},
       zonpel::testing::kCannotCreateBytes,
       ": cannot create the output file: the image of drive A:, which the dump would destroy\n"},
      {"the drive's own image by a name that Windows trims (a dot, a blank at the end)",
       {"A:", "-F" + floppy + ". "},
       {"ZONPEL_DRIVE_A=" + floppy},
       zonpel::testing::kCannotCreateBytes,
       ": cannot create the output file: the image of drive A:, which the dump would destroy\n"},
      {"the drive's own image through its folder's parent",
       {"A:", "-F" + WindowsSourcePath("samples\\..\\samples\\floppy.img")},
       {"ZONPEL_DRIVE_A=" + floppy},
       zonpel::testing::kCannotCreateBytes,
       ": cannot create the output file: the image of drive A:, which the dump would destroy\n"},
      {"the drive's own image by its long name",
       {"A:", "-F\\\\?\\" + floppy},
       {"ZONPEL_DRIVE_A=" + floppy},
       zonpel::testing::kCannotCreateBytes,
       ": cannot create the output file: the image of drive A:, which the dump would destroy\n"},
      {"a drive letter's device, though the drive is an image",
       {"A:", "-F\\\\.\\A:"},
       {"ZONPEL_DRIVE_A=" + floppy},
       zonpel::testing::kCannotCreateBytes,
       "zonpel: \\\\.\\A:: cannot create the output file: a block device, and zonpel never "
       "writes onto a disk\n"},
      {"a disk by its device name, with slashes",
       {"A:", "-F//./PhysicalDrive0"},
       {"ZONPEL_DRIVE_A=" + floppy},
       zonpel::testing::kCannotCreateBytes,
       "zonpel: //./PhysicalDrive0: cannot create the output file: a block device, and zonpel "
       "never writes onto a disk\n"},
      {"a volume by its NT name",
       {"A:", "-F\\??\\C:"},
       {"ZONPEL_DRIVE_A=" + floppy},
       zonpel::testing::kCannotCreateBytes,
       "zonpel: \\??\\C:: cannot create the output file: a block device, and zonpel never "
       "writes onto a disk\n"},
      {"the -F file in a folder that does not exist",
       {"A:", "-F" + dir.Utf8Path("none\\x.DMP")},
       {"ZONPEL_DRIVE_A=" + floppy},
       zonpel::testing::kCannotCreateBytes,
       "x.DMP: cannot create the output file: "},
  };
  for (const Case& c : cases) {
    WindowsRun run = RunWindowsProgram(c.args, c.env, dir.Path());
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.what << ": " << run.err;
    // One line, as on Linux: the refusal of a drive is said once.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
  }
  EXPECT_TRUE(ReadNamedFile(floppy) == before) << "the image was written to";
}

// cmd's set keeps the blank before && in the value: the reason says so and shows the
// quoting that keeps it out, which then dumps.
TEST(WindowsRuns, AValueThatCmdEndsWithABlankIsRefusedWithTheQuotingThatAvoidsIt) {
  ScratchFolder dir;
  const std::string floppy = WindowsSourcePath("samples/floppy.img");
  const std::string zonpel = zonpel::testing::ZonpelExe() + " A: -L1";
  const std::string comSpec = zonpel::EnvironmentUtf8("ComSpec").value_or("cmd.exe");
  const std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + floppy};
  WindowsRun trap = zonpel::testing::RunWindowsCommandLine(
      zonpel::WideFromUtf8("\"" + comSpec + "\" /c set ZONPEL_SECTOR_SIZE_A=512 && " + zonpel), env,
      dir.Path(), "", false, 60000, nullptr, CREATE_NO_WINDOW);
  EXPECT_EQ(trap.status, 1) << trap.out;
  EXPECT_EQ(trap.err,
            "zonpel: A: ZONPEL_SECTOR_SIZE_A=512 : not a number from 1 to 65535 (the value ends "
            "in a blank; in cmd, set \"ZONPEL_SECTOR_SIZE_A=512\" keeps it out)\n");
  WindowsRun quoted = zonpel::testing::RunWindowsCommandLine(
      zonpel::WideFromUtf8("\"" + comSpec + "\" /c set \"ZONPEL_SECTOR_SIZE_A=512\" && " + zonpel),
      env, dir.Path(), "", false, 60000, nullptr, CREATE_NO_WINDOW);
  EXPECT_EQ(quoted.status, 0) << quoted.err;
  EXPECT_EQ(quoted.err, "");
}

TEST(WindowsRuns, ADumpThatAFailedReadEndsSaysWhereAndWhy) {
  ScratchFolder dir;
  WindowsRun run = RunWindowsProgram(
      {"A:", "-B0B40", "-L2"},
      {"ZONPEL_DRIVE_A=" + WindowsSourcePath("tests/fixtures/floppy144.img")}, dir.Path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "zonpel: A: the dump stops at sector 0B40: past the end of the image\n");
}

// A write to standard output that fails for good (a handle that cannot be written) is said
// once, in the words of the Linux build, and fails the run.
TEST(WindowsRuns, AFailedWriteToStandardOutputSaysWhyInOneLine) {
  ScratchFolder dir;
  const std::string path = dir.Utf8Path("read-only.out");
  zonpel::testing::WriteNamedFile(path, "");
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileW(zonpel::WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                           &inherit, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  WindowsRun run =
      RunWindowsProgram({"A:"}, {"ZONPEL_DRIVE_A=" + WindowsSourcePath("samples/floppy.img")},
                        dir.Path(), "", false, 60000, out);
  CloseHandle(out);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("zonpel: standard output: cannot write: ", 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

}  // namespace
