// zonpel.exe --raw and --info through the Windows host: the plain images byte for byte as on
// Linux, zeros named for what cannot be read, the -F file taking its name only when whole
// and never a drive's image, and --info's lines as the Linux program writes them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "windows_program.h"
#include "windows_test_support.h"

namespace {

using zonpel::testing::ReadNamedFile;
using zonpel::testing::RunWindowsProgram;
using zonpel::testing::ScratchFolder;
using zonpel::testing::WindowsFixturePath;
using zonpel::testing::WindowsRun;

// The names in folder, "." and ".." left out.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  // The search needs the wildcard to list what is in the folder; the bare path would find the
  // folder itself.
  HANDLE find = FindFirstFileW(zonpel::WideFromUtf8(folder + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileW has already filled entry with the first name, so the body runs before
  // FindNextFileW is asked for another.
  do {
    std::string name = zonpel::Utf8FromWide(entry.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WindowsRaw, ContainersGiveThePlainImageTheyWereMadeFrom) {
  const struct {
    const char* image;
    const char* plain;
    // The exit status is judged apart from the bytes: pc98_2hd_r1.nfd is to end with 1 and still
    // give the same image as pc98_2hd.d88.
    long status;
  } cases[] = {
      {"pc98_2hd.d88", "pc98_2hd.img", 0},   {"floppy144.d88", "floppy144.img", 0},
      {"pc98_2hd.dim", "pc98_2hd.img", 0},   {"pc98_2hd_r1.nfd", "pc98_2hd.img", 1},
      {"pc98_hd.hdi", "pc98_hd_fat.img", 0}, {"archives/floppy144.d88.zip", "floppy144.img", 0},
  };
  for (const auto& c : cases) {
    // A new folder for each case, so that an out.img of an earlier case cannot pass for this
    // one's.
    ScratchFolder dir;
    WindowsRun run =
        RunWindowsProgram({"--raw", "A:", "-Fout.img"},
                          {"ZONPEL_DRIVE_A=" + WindowsFixturePath(c.image)}, dir.Path());
    EXPECT_EQ(run.status, c.status) << c.image << run.err;
    // Compared inside EXPECT_TRUE so that a failure does not print two whole disk images.
    EXPECT_TRUE(ReadNamedFile(dir.Utf8Path("out.img")) ==
                ReadNamedFile(WindowsFixturePath(c.plain)))
        << c.image;
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.img"}) << c.image;
  }
}

// The damaged sectors are those that --info reports as R 4 and R 6 of track 0/0. R counts from 1
// and the sector numbers from 0, hence 0003 and 0005.
TEST(WindowsRaw, UnreadableSectorsAreZerosNamedAsOnLinux) {
  ScratchFolder dir;
  WindowsRun run =
      RunWindowsProgram({"--raw", "A:", "-Fout.img", "-L6"},
                        {"ZONPEL_DRIVE_A=" + WindowsFixturePath("damaged.d88")}, dir.Path());
  EXPECT_EQ(run.status, 1);
  // The whole of standard error is compared, so no other sector may be named. R 2, marked deleted,
  // is sector 0001: it gets no message and its data is expected as stored.
  EXPECT_EQ(run.err,
            "zonpel: A: sector 0003 is written as zeros: the image stores a CRC error in its data\n"
            "zonpel: A: sector 0005 is written as zeros: the image stores controller status 0xE0 "
            "for it\n");
  // -L6 gives sectors 0 to 5, 6 * 512 = 3072 bytes. Sector 3 covers bytes 1536 to 2047 and sector
  // 5 bytes 2560 to 3071; the rest must equal the undamaged floppy.
  std::string expected = ReadNamedFile(WindowsFixturePath("floppy144.img")).substr(0, 6 * 512);
  expected.replace(3 * 512, 512, std::string(512, '\0'));
  expected.replace(5 * 512, 512, std::string(512, '\0'));
  EXPECT_TRUE(ReadNamedFile(dir.Utf8Path("out.img")) == expected);
}

TEST(WindowsRaw, TheFileIsReplacedWholeAndNeverADrivesImage) {
  ScratchFolder dir;
  const std::string floppy = ReadNamedFile(WindowsFixturePath("floppy144.img"));
  zonpel::testing::WriteNamedFile(dir.Utf8Path("a.img"), floppy);
  zonpel::testing::WriteNamedFile(dir.Utf8Path("old.img"), "OLD");
  const std::vector<std::string> env = {"ZONPEL_DRIVE_A=" + dir.Utf8Path("a.img")};
  // The drive is set by its full path and the output by a relative name, so the refusal has to
  // recognise one file under two spellings.
  WindowsRun own = RunWindowsProgram({"--raw", "A:", "-Fa.img"}, env, dir.Path());
  EXPECT_EQ(own.status, 1);
  EXPECT_EQ(own.err,
            "zonpel: a.img: cannot create the output file: the image of drive A:, which the plain "
            "image would overwrite\n");
  // The name reaches the program as \\.\PhysicalDrive0, a disk device and not a file, and is to be
  // refused.
  WindowsRun device =
      RunWindowsProgram({"--raw", "A:", "-F\\\\.\\PhysicalDrive0"}, env, dir.Path());
  EXPECT_EQ(device.status, 1);
  WindowsRun replaced = RunWindowsProgram({"--raw", "A:", "-Fold.img"}, env, dir.Path());
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  // Checked after all three runs: neither the refused one nor the successful ones that read a.img
  // may have changed it.
  EXPECT_TRUE(ReadNamedFile(dir.Utf8Path("a.img")) == floppy);
  EXPECT_TRUE(ReadNamedFile(dir.Utf8Path("old.img")) == floppy);
  // Neither a refusal nor a replacement may leave a temporary file beside the two images.
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.img", "old.img"}));
}

TEST(WindowsInfo, TheLinesOfTheLinuxProgram) {
  ScratchFolder dir;
  const std::string image = WindowsFixturePath("damaged.d88");
  WindowsRun run = RunWindowsProgram({"--info", "A:"}, {"ZONPEL_DRIVE_A=" + image}, dir.Path());
  // The same image makes --raw end with 1; --info only describes the damage in its lines and ends
  // with 0.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The image stores two tracks of 18 sectors, so 36 in all, numbered 0000 to 0023 in hexadecimal.
  // The 2880 further down is what the boot sector claims for a full floppy, and the two need not
  // agree.
  EXPECT_EQ(
      run.out,
      "drive: A:\n"
      "file: " +
          image +
          "\n"
          "container: D88\n"
          "d88 name: DAMAGED\n"
          "d88 write protect: no\n"
          "d88 media: 2HD (0x20)\n"
          "sectors: 36\n"
          "sector size: 512 (0000-0023)\n"
          "boot bytes per sector: 512\n"
          "boot sectors per cluster: 1\n"
          "boot reserved sectors: 1\n"
          "boot fats: 2\n"
          "boot root entries: 224\n"
          "boot total sectors: 2880\n"
          "boot media: 0xF0\n"
          "boot sectors per fat: 9\n"
          "boot fat type: FAT12\n"
          "track 0/0: 18 sectors, R 1-18, size 512; R 2: deleted; R 4: status B0 (CRC error); "
          "R 6: status E0 (no address mark)\n"
          "track 0/1: 18 sectors, R 1-18, size 512\n");
  // No image is set for B:, which gives status 2, distinct from the 1 of a run that met a problem
  // with its image or output file.
  WindowsRun missing = RunWindowsProgram({"--info", "B:"}, {}, dir.Path());
  EXPECT_EQ(missing.status, 2);
}

}  // namespace
