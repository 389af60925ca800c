// zonpel.exe --list and --copy through the Windows host: the same lines and the same files
// as the Linux program gives, with Windows' rules for names (reserved device names, :*?"<>|,
// names equal but for case), the entries' times as local time, read-only kept, and a folder
// past MAX_PATH.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "windows_program.h"
#include "windows_test_support.h"

namespace {

using zonpel::WideFromUtf8;
using zonpel::testing::FolderNames;
using zonpel::testing::ReadNamedFile;
using zonpel::testing::RunWindowsProgram;
using zonpel::testing::ScratchFolder;
using zonpel::testing::WindowsRun;
using zonpel::testing::WindowsSourcePath;
using zonpel::testing::WriteNamedFile;

WindowsRun Files(const std::string& image, const std::vector<std::string>& args,
                 const std::string& cwd) {
  return RunWindowsProgram(args, {"ZONPEL_DRIVE_A=" + image}, cwd, "");
}

// The time of last write of path as local time, "YYYY-MM-DD HH:MM:SS".
std::string LocalWriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &data)) return "";
  SYSTEMTIME utc, local;
  FileTimeToSystemTime(&data.ftLastWriteTime, &utc);
  SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
  char text[32];
  snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", local.wYear, local.wMonth,
           local.wDay, local.wHour, local.wMinute, local.wSecond);
  return text;
}

TEST(WindowsFiles, ListsAndCopiesAsOnLinux) {
  const std::string map12 = WindowsSourcePath("tests/fixtures/map/map12.img");
  ScratchFolder dir;
  WindowsRun list = Files(map12, {"--list", "A:", "/DOC", "-a"}, dir.Path());
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out,
            "dir\t-\t2027-01-01 18:14:54\t----D-\t0024-0024\t/DOC/SUB\n"
            "file\t3000\t1995-07-14 12:34:56\t-----A\t0026-002B\t/DOC/SUB/A long file name.txt\n"
            "file\t12\t1995-07-14 12:34:56\t-----A\t0025-0025\t/DOC/MEMO.TXT\n");
  WindowsRun copy = Files(map12, {"--copy", "A:", "/DOC", "/FRAG.TXT", "-Fout"}, dir.Path());
  EXPECT_EQ(copy.status, 0) << copy.err;
  EXPECT_EQ(copy.err, "");
  EXPECT_EQ(FolderNames(dir.Utf8Path("out")), (std::vector<std::string>{"DOC", "FRAG.TXT"}));
  EXPECT_EQ(ReadNamedFile(dir.Utf8Path("out\\DOC\\MEMO.TXT")), "HELLO MEMO\r\n");
  EXPECT_EQ(ReadNamedFile(dir.Utf8Path("out\\FRAG.TXT")), std::string(3072, 'F'));
  EXPECT_EQ(ReadNamedFile(dir.Utf8Path("out\\DOC\\SUB\\A long file name.txt")),
            std::string(3000, 'L'));
  EXPECT_EQ(LocalWriteTime(dir.Utf8Path("out\\FRAG.TXT")), "1995-07-14 12:34:56");
  EXPECT_EQ(LocalWriteTime(dir.Utf8Path("out\\DOC")), "2027-01-01 18:14:54");
  // Never over a file that is there.
  WindowsRun again = Files(map12, {"--copy", "A:", "/FRAG.TXT", "-Fout"}, dir.Path());
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err,
            "zonpel: A: /FRAG.TXT: a file of that name is there already, and is left as it is\n"
            "zonpel: A: copied 0 files (0 bytes); 1 skipped\n");
  // One file to standard output, bytes exactly.
  WindowsRun out = Files(map12, {"--copy", "A:", "/DOC/MEMO.TXT", "-F-"}, dir.Path());
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out, "HELLO MEMO\r\n");
}

// Replaces the first from in bytes with to, of the same size.
bool Patch(std::string& bytes, const std::string& from, const std::string& to) {
  size_t at = bytes.find(from);
  if (at == std::string::npos) return false;
  bytes.replace(at, to.size(), to);
  return true;
}

TEST(WindowsFiles, NamesFollowWindowsRules) {
  std::string image = ReadNamedFile(WindowsSourcePath("tests/fixtures/map/map12.img"));
  ASSERT_GT(image.size(), 1000u);
  // CON.TXT (a device name), TH:EE.TXT, and AB.TXT beside the long name ab.txt (that of
  // ｶﾅ.txt, its first five UTF-16 units changed).
  ASSERT_TRUE(Patch(image, "SPAN    TXT", "CON     TXT"));
  ASSERT_TRUE(Patch(image, "THREE   TXT", "TH:EE   TXT"));
  ASSERT_TRUE(Patch(image, "JIS     TXT", "AB      TXT"));
  ASSERT_TRUE(Patch(image, std::string("\x76\xFF\x85\xFF.\0t\0x\0", 10),
                    std::string("a\0b\0.\0t\0x\0", 10)));
  ScratchFolder dir;
  WriteNamedFile(dir.Utf8Path("names.img"), image);
  WindowsRun copy = Files(dir.Utf8Path("names.img"), {"--copy", "A:", "/", "-Fout"}, dir.Path());
  EXPECT_EQ(copy.status, 0) << copy.err;
  const std::vector<std::string> names = FolderNames(dir.Utf8Path("out"));
  for (const char* name : {"_CON.TXT", "TH_EE.TXT", "ab.txt", "AB~2.TXT"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  EXPECT_EQ(ReadNamedFile(dir.Utf8Path("out\\_CON.TXT")).size(), 1024u);
  EXPECT_EQ(ReadNamedFile(dir.Utf8Path("out\\TH_EE.TXT")), std::string(1024, '3'));
  EXPECT_EQ(ReadNamedFile(dir.Utf8Path("out\\ab.txt")), std::string(10, 'K'));
  EXPECT_EQ(ReadNamedFile(dir.Utf8Path("out\\AB~2.TXT")).size(), 20u);
  EXPECT_NE(copy.err.find("zonpel: A: /CON.TXT: written as _CON.TXT (its name holds what the "
                          "host's names may not)\n"),
            std::string::npos)
      << copy.err;
  EXPECT_NE(copy.err.find("zonpel: A: /AB.TXT: written as AB~2.TXT (another entry of the "
                          "directory has its name)\n"),
            std::string::npos)
      << copy.err;
}

TEST(WindowsFiles, CopiesIntoAFolderPastMaxPath) {
  ScratchFolder dir;
  std::string folder = dir.Path();
  for (int i = 0; i < 4; ++i) {
    folder += "\\" + std::string(80, static_cast<char>('a' + i));
    CreateDirectoryW((L"\\\\?\\" + WideFromUtf8(folder)).c_str(), nullptr);
  }
  ASSERT_GT(folder.size(), 300u);
  WindowsRun copy = Files(WindowsSourcePath("tests/fixtures/map/map12.img"),
                          {"--copy", "A:", "/DOC", "-F" + folder}, dir.Path());
  EXPECT_EQ(copy.status, 0) << copy.err;
  EXPECT_EQ(ReadNamedFile("\\\\?\\" + folder + "\\DOC\\MEMO.TXT"), "HELLO MEMO\r\n");
}

}  // namespace
