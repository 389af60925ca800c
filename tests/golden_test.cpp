// Whole runs of the zonpel program compared byte for byte with the files in tests/golden/.
// Each run has a fresh scratch directory as its working directory, a clean environment
// (LC_ALL=C, ZONPEL_CONSOLE=sjis, ZONPEL_DRIVE_A on an image), a file as standard output
// and a file with the case's keys as standard input.
//
// To remake the golden files after an intended change of the output, run
//   ZONPEL_UPDATE_GOLDEN=1 build/zonpel_tests --gtest_filter='*Golden*'
// and read every changed file (iconv -f CP932 -t UTF-8) before committing it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

using zonpel::testing::FirstDifference;
using zonpel::testing::ReadFileText;
using zonpel::testing::SourcePath;

const std::string kGoldenDir = SourcePath("tests/golden/");

struct GoldenCase {
  const char* name;    // the test's name
  const char* golden;  // base name of the golden files
  const char* image;   // under the source directory
  std::vector<std::string> args;
  std::string keys;      // standard input
  const char* file;      // the output file that the run writes, or nullptr
  const char* err = "";  // standard error: the line on a dump that a failed read ends
};

const GoldenCase kCases[] = {
    // The boot sector and the first FAT sector, as a plain run shows them.
    {"first_sectors", "first_sectors", "samples/floppy.img", {"A:", "-L2"}, "", nullptr},
    // The sectors of SJIS.TXT, JIS.TXT and DATA.BIN under each column code.
    {"sjis_column", "sjis_column", "samples/floppy.img", {"A:", "-B21", "-L3"}, "", nullptr},
    {"ascii_column",
     "ascii_column",
     "samples/floppy.img",
     {"A:", "-B21", "-L3", "-0"},
     "",
     nullptr},
    {"jis_column", "jis_column", "samples/floppy.img", {"A:", "-B21", "-L3", "-2"}, "", nullptr},
    {"char_only", "char_only", "samples/floppy.img", {"A:", "-B21", "-L3", "-C"}, "", nullptr},
    // Four pages behind three prompts; the keys come from standard input, and at its end
    // the prompts no longer wait, with the same output.
    {"page_mode_keys",
     "page_mode",
     "samples/floppy.img",
     {"A:", "-B21", "-L2", "-P"},
     "abc",
     nullptr},
    {"page_mode_input_ends",
     "page_mode",
     "samples/floppy.img",
     {"A:", "-B21", "-L2", "-P"},
     "",
     nullptr},
    {"page_mode_char_only",
     "page_mode_char_only",
     "samples/floppy.img",
     {"a:", "-P", "-C", "-B13", "-L2"},
     "xy",
     nullptr},
    // The file gets the headers and lines; standard output the prompts and fillers.
    {"file_page_mode",
     "file_page_mode",
     "samples/floppy.img",
     {"a:", "-P", "-F", "-C", "-B21", "-L2"},
     "k",
     "a_DRIVE.DMP"},
    {"file_hex_page_mode",
     "file_hex_page_mode",
     "tests/fixtures/floppy144.img",
     {"A:", "-FOUT.DMP", "-P", "-L1"},
     "kk",
     "OUT.DMP"},
    // A read that fails on the range's first sector: nothing at all, the file empty.
    {"first_read_fails",
     "first_read_fails",
     "tests/fixtures/floppy144.img",
     {"A:", "-B0B40", "-L2", "-FOUT.DMP"},
     "",
     "OUT.DMP",
     "zonpel: A: the dump stops at sector 0B40: past the end of the image\n"},
    // Forced mode dumps on to the first sector that delivers nothing, under headers that
    // show FFFE sectors; the 16-bit line address has wrapped by then.
    {"forced_dump_end",
     "forced_dump_end",
     "tests/fixtures/truncated.img",
     {"A:", "-G", "-B0B3E", "-C"},
     "",
     nullptr,
     "zonpel: A: the dump stops at sector 0B40: past the end of the image\n"},
    {"status", "status", "samples/floppy.img", {"A:", "-D"}, "", nullptr},
    // Forced mode: the size probe's progress lines, then the summary of 2879 sectors.
    {"forced_status_truncated",
     "forced_status_truncated",
     "tests/fixtures/truncated.img",
     {"C:", "-G", "-D"},
     "",
     nullptr},
};

// How a case shows in gtest's messages: its name, arguments and keys.
void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << c.name;
  for (const auto& a : c.args) *os << " " << a;
  *os << " <<< \"" << c.keys << "\"";
}

// Runs the program in directory cwd on the case's image with its keys on standard input.
zonpel::testing::ProgramRun RunZonpel(const GoldenCase& c, const std::string& cwd) {
  std::string drive = "ZONPEL_DRIVE_" + std::string(1, static_cast<char>(c.args[0][0] & ~0x20));
  return zonpel::testing::RunProgram(
      c.args, {"ZONPEL_CONSOLE=sjis", drive + "=" + SourcePath(c.image)}, cwd, c.keys);
}

bool Updating() {
  const char* update = getenv("ZONPEL_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

// Compares, or with ZONPEL_UPDATE_GOLDEN=1 rewrites, one golden file.
void CheckGolden(const std::string& name, const std::string& actual) {
  const std::string path = kGoldenDir + name;
  if (Updating()) {
    zonpel::testing::WriteFileText(path, actual);
    return;
  }
  ASSERT_TRUE(fs::exists(path)) << path << " is missing; see the top of golden_test.cpp";
  // A failure shows the first line that differs, readable, not the whole text in escapes.
  const std::string expected = ReadFileText(path);
  EXPECT_TRUE(actual == expected) << "differs from " << path << ": "
                                  << FirstDifference(actual, expected);
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, RunMatchesItsGoldenFiles) {
  const GoldenCase& c = GetParam();
  zonpel::testing::ScratchDirectory dir;

  zonpel::testing::ProgramRun outcome = RunZonpel(c, dir.Path());
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, c.err);
  CheckGolden(std::string(c.golden) + ".out", outcome.out);

  // Nothing else lands in the working directory; the output file, when named, is there.
  std::vector<std::string> made;
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    made.push_back(entry.path().filename().string());
  if (c.file == nullptr) {
    EXPECT_TRUE(made.empty());
  } else {
    EXPECT_EQ(made, std::vector<std::string>{c.file});
    CheckGolden(std::string(c.golden) + ".file", ReadFileText(dir.File(c.file)));
  }
}

// Test names are the cases' names, which stay when rows are added or moved.
INSTANTIATE_TEST_SUITE_P(WholeRuns, Golden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
