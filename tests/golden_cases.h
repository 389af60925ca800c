// The whole runs that tests/golden/ holds the output of: each case's arguments, image, keys
// and output file. The Linux runs (golden_test.cpp) and the Windows runs of zonpel.exe
// under Wine (windows/golden_windows_test.cpp) both compare against the same files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zonpel::testing {

struct GoldenCase {
  const char* name;    // the test's name
  const char* golden;  // base name of the golden files
  const char* image;   // under the source directory
  std::vector<std::string> args;
  std::string keys;                 // standard input
  const char* file;                 // the output file that the run writes, or nullptr
  const char* err = "";             // standard error: the line on a dump that a failed read ends
  const char* console = "sjis";     // ZONPEL_CONSOLE
  const char* ambiguous = nullptr;  // ZONPEL_AMBIGUOUS, when set
};

inline const GoldenCase kCases[] = {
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
    // UTF-8 on request, the same bytes from both hosts: a narrow pair's character and a
    // blank, a wide one alone, "〓" for a pair with no character; ambiguous characters
    // counted wide get no blank.
    {"utf8_columns",
     "utf8_columns",
     "tests/fixtures/columns.img",
     {"A:", "-B23", "-L1"},
     "",
     nullptr,
     "",
     "utf8"},
    {"utf8_columns_ambiguous_wide",
     "utf8_columns_ambiguous_wide",
     "tests/fixtures/columns.img",
     {"A:", "-B23", "-L1"},
     "",
     nullptr,
     "",
     "utf8",
     "wide"},
    {"utf8_jis_column",
     "utf8_jis_column",
     "samples/floppy.img",
     {"A:", "-B22", "-L1", "-2"},
     "",
     nullptr,
     "",
     "utf8"},
};

// How a case shows in gtest's messages: its name, arguments and keys.
inline void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << c.name;
  for (const auto& a : c.args) *os << " " << a;
  *os << " <<< \"" << c.keys << "\"";
}

}  // namespace zonpel::testing
