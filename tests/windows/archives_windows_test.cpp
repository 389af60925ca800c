// Compressed and archived images on Windows: the temporary copy (its gaps, its removal),
// zonpel.exe dumping packed images as it dumps the plain ones and leaving the temporary
// folder as it found it, and the reason when no copy can be made. That zonpel.exe reads
// every archive fixture exactly as the Linux build does is tests/windows/archive_parity.sh.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "host_windows/archive_host.h"
#include "host_windows/wide_text.h"
#include "windows_program.h"
#include "windows_test_support.h"

namespace {

using zonpel::testing::FolderNames;
using zonpel::testing::ReadNamedFile;
using zonpel::testing::RunWindowsProgram;
using zonpel::testing::ScratchFolder;
using zonpel::testing::WindowsFixturePath;
using zonpel::testing::WindowsRun;

TEST(TemporaryCopies, GapsReadAsZerosAndTheFileIsGoneWithItsSource) {
  ScratchFolder dir;
  std::string reason;
  auto copy = zonpel::NewTemporaryCopy(zonpel::WideFromUtf8(dir.Path() + "\\"), reason);
  ASSERT_NE(copy, nullptr) << reason;
  EXPECT_EQ(FolderNames(dir.Path()).size(), 1u);
  const uint8_t head[] = {1, 2, 3}, tail[] = {9};
  ASSERT_TRUE(copy->Write(0, head, sizeof head));
  ASSERT_TRUE(copy->Write(70000, tail, sizeof tail));
  std::unique_ptr<zonpel::ByteSource> source = copy->Finish(70004);
  ASSERT_NE(source, nullptr) << copy->Reason();
  copy.reset();
  EXPECT_EQ(source->Size(), 70004u);
  std::vector<uint8_t> bytes(70004, 0xEE);
  zonpel::ByteRead read = source->ReadAt(0, bytes.data(), bytes.size());
  EXPECT_EQ(read.Got, 70004u);
  EXPECT_EQ(read.Error, 0);
  std::vector<uint8_t> expected(70004, 0);
  expected[0] = 1;
  expected[1] = 2;
  expected[2] = 3;
  expected[70000] = 9;
  EXPECT_TRUE(bytes == expected);
  source.reset();
  EXPECT_TRUE(FolderNames(dir.Path()).empty()) << "the copy outlived its source";
}

TEST(TemporaryCopies, AFolderThatDoesNotExistSaysWhere) {
  ScratchFolder dir;
  std::string reason;
  auto copy = zonpel::NewTemporaryCopy(zonpel::WideFromUtf8(dir.Path() + "\\none\\"), reason);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(reason.rfind("cannot make a temporary file in " + dir.Path() + "\\none\\: ", 0), 0u)
      << reason;
}

TEST(WindowsArchives, PackedImagesDumpAsThePlainOnesAndLeaveTheTemporaryFolderEmpty) {
  struct Case {
    const char* packed;
    const char* plain;
  } cases[] = {
      {"archives/floppy144.img.gz", "floppy144.img"},
      {"archives/floppy144.d88.zip", "floppy144.d88"},
      {"archives/floppy144.fdi.7z", "floppy144.fdi"},
      {"archives/disk160.lzh", "archives/disk160.img"},
  };
  for (const Case& c : cases) {
    ScratchFolder dir, temp;
    const std::vector<std::string> env = {"TMP=" + temp.Path(), "TEMP=" + temp.Path()};
    WindowsRun plain = RunWindowsProgram(
        {"A:", "-L4"}, {"ZONPEL_DRIVE_A=" + WindowsFixturePath(c.plain), env[0]}, dir.Path());
    WindowsRun packed = RunWindowsProgram(
        {"A:", "-L4"}, {"ZONPEL_DRIVE_A=" + WindowsFixturePath(c.packed), env[0], env[1]},
        dir.Path());
    EXPECT_EQ(packed.status, 0) << c.packed;
    EXPECT_EQ(packed.err, "") << c.packed;
    EXPECT_FALSE(plain.out.empty()) << c.plain;
    EXPECT_TRUE(packed.out == plain.out) << c.packed;
    EXPECT_TRUE(FolderNames(temp.Path()).empty()) << c.packed;
  }
}

// A run ended from outside while it dumps from the copy (its output, a pipe no one reads,
// is full) leaves nothing behind: Windows deletes the copy with its last handle.
TEST(WindowsArchives, TheCopyIsGoneWhenTheRunIsEndedFromOutside) {
  ScratchFolder dir, temp;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 4096));
  WindowsRun run =
      RunWindowsProgram({"A:"},
                        {"ZONPEL_DRIVE_A=" + WindowsFixturePath("archives/floppy144.img.gz"),
                         "TMP=" + temp.Path(), "TEMP=" + temp.Path()},
                        dir.Path(), "", false, 3000, writeEnd);
  CloseHandle(writeEnd);
  CloseHandle(readEnd);
  EXPECT_EQ(run.status, -1) << "the run was to be ended at its bound";
  EXPECT_TRUE(FolderNames(temp.Path()).empty());
}

TEST(WindowsArchives, NoTemporaryFolderGivesNoDriveAndSaysWhy) {
  ScratchFolder dir;
  const std::string none = dir.Utf8Path("none");
  WindowsRun run =
      RunWindowsProgram({"A:"},
                        {"ZONPEL_DRIVE_A=" + WindowsFixturePath("archives/floppy144.img.gz"),
                         "TMP=" + none, "TEMP=" + none},
                        dir.Path());
  EXPECT_EQ(run.status, 1);
  const size_t at = run.err.find(": cannot make a temporary file in ");
  ASSERT_NE(at, std::string::npos) << run.err;
  EXPECT_NE(run.err.find("none", at), std::string::npos) << run.err;
}

}  // namespace
