// Paths past MAX_PATH: LongPath's forms, the manifest inside zonpel.exe, and zonpel.exe
// reading an image and writing its -F file in a folder whose full path is longer than 260
// characters. Wine lifts the limit by itself, so there the run shows that the prefixed
// forms open what they name; the forms themselves are checked one by one.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "host_windows/long_path.h"
#include "windows_program.h"
#include "windows_test_support.h"

namespace {

using zonpel::LongPath;
using zonpel::testing::ReadNamedFile;
using zonpel::testing::RunWindowsProgram;
using zonpel::testing::ScratchFolder;
using zonpel::testing::WindowsRun;
using zonpel::testing::WindowsSourcePath;

TEST(LongPaths, OnlyPathsPastTheLimitGetThePrefix) {
  const std::wstring name(300, L'n');
  struct Case {
    std::wstring path;
    std::wstring expected;
  } cases[] = {
      {L"C:\\short\\disk.img", L"C:\\short\\disk.img"},
      {L"C:\\" + name, L"\\\\?\\C:\\" + name},
      // The full form: forward slashes and ".." are Windows' to resolve before the prefix.
      {L"C:/a/../" + name, L"\\\\?\\C:\\" + name},
      {L"\\\\server\\share\\" + name, L"\\\\?\\UNC\\server\\share\\" + name},
      // Device paths and prefixed paths are left as they are.
      {L"\\\\.\\A:", L"\\\\.\\A:"},
      {L"\\\\?\\C:\\" + name, L"\\\\?\\C:\\" + name},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_TRUE(LongPath(c.path) == c.expected);
}

TEST(LongPaths, ZonpelExeCarriesAManifestThatDeclaresItAwareOfLongPaths) {
  HMODULE exe = LoadLibraryExW(zonpel::WideFromUtf8(zonpel::testing::ZonpelExe()).c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, nullptr);
  HRSRC found = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr);
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(exe, found)));
  std::string manifest(bytes, SizeofResource(exe, found));
  FreeLibrary(exe);
  EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
}

// A folder under dir whose full path is longer than MAX_PATH, made by its \\?\ form.
std::string DeepFolder(const ScratchFolder& dir) {
  std::string folder = dir.Path();
  while (folder.size() <= MAX_PATH + 20) {
    folder += "\\" + std::string(60, 'd');
    CreateDirectoryW((L"\\\\?\\" + zonpel::WideFromUtf8(folder)).c_str(), nullptr);
  }
  return folder;
}

void WriteLong(const std::string& path, const std::string& bytes) {
  zonpel::testing::WriteNamedFile("\\\\?\\" + path, bytes);
}

std::string ReadLong(const std::string& path) { return ReadNamedFile("\\\\?\\" + path); }

void RemoveLong(const std::string& path) {
  DeleteFileW((L"\\\\?\\" + zonpel::WideFromUtf8(path)).c_str());
}

// ScratchFolder's removal walks plain paths; the deep folders go first, by their long form.
void RemoveDeepFolders(const ScratchFolder& dir, std::string folder) {
  while (folder.size() > dir.Path().size()) {
    RemoveDirectoryW((L"\\\\?\\" + zonpel::WideFromUtf8(folder)).c_str());
    folder.resize(folder.rfind('\\'));
  }
}

TEST(LongPaths, AnImageAndADumpFilePastTheLimitAreReadAndWritten) {
  ScratchFolder dir;
  const std::string folder = DeepFolder(dir);
  const std::string image = folder + "\\floppy.img", dump = folder + "\\A_DRIVE.DMP";
  ASSERT_GT(image.size(), size_t{MAX_PATH});
  const std::string source = WindowsSourcePath("samples/floppy.img");
  WriteLong(image, ReadNamedFile(source));
  WindowsRun run =
      RunWindowsProgram({"A:", "-L2", "-F" + dump}, {"ZONPEL_DRIVE_A=" + image}, dir.Path());
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string golden = ReadNamedFile(WindowsSourcePath("tests/golden/first_sectors.out"));
  // With -F the dump goes to the file, byte for byte what standard output shows without it.
  EXPECT_TRUE(ReadLong(dump) == golden);
  // The image is the -F file's drive even by a long name: refused, and left whole.
  run = RunWindowsProgram({"A:", "-F" + image}, {"ZONPEL_DRIVE_A=" + image}, dir.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(ReadLong(image) == ReadNamedFile(source));
  RemoveLong(image);
  RemoveLong(dump);
  RemoveDeepFolders(dir, folder);
}

}  // namespace
