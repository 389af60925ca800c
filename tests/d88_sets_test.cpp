// D88 files of several disks, end to end: each disk of a set of two and of five, raw,
// gzipped and zipped, is dumped, summarised and mapped exactly as the same disk alone;
// unasked, standard error names the disks; a set cut short or with a lying header between
// is refused with the number of the disk where it goes wrong, never read as a raw disk.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "test_support.h"

namespace zonpel::testing {
namespace {

ProgramRun RunOnDrive(const std::string& image, std::vector<std::string> args,
                      std::vector<std::string> env = {}) {
  ScratchDirectory dir;
  env.push_back("ZONPEL_DRIVE_A=" + image);
  return RunProgram(std::move(args), std::move(env), dir.Path());
}

const std::vector<std::vector<std::string>>& Commands() {
  static const std::vector<std::vector<std::string>> commands = {
      {"A:"}, {"A:", "-D"}, {"A:", "-B3", "-L2", "-C"}, {"--map", "A:"}, {"--list", "A:", "-a"}};
  return commands;
}

std::string Quoted(const std::vector<std::string>& command) {
  std::string text;
  for (const std::string& word : command) text += " " + word;
  return text;
}

// The names that the sets' headers give their disks (the second in Shift_JIS).
const char* const kNames[] = {"SET DISK 1", "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xEF\xBC\x92",
                              "SET DISK 3", "SET DISK 4", "SET DISK 5"};  // ゲーム２

std::string Announcement(const std::string& path, int disks) {
  std::string line = "zonpel: A: " + path + ": a D88 file of " + std::to_string(disks) + " disks";
  for (int i = 0; i < disks; ++i) {
    line += std::string(i == 0 ? " (" : ", ") + std::to_string(i + 1) + " \"" + kNames[i] + "\"";
  }
  return line + "); disk 1 is read, ZONPEL_DISK_A=N picks another\n";
}

TEST(D88Sets, EveryDiskReadsAsTheSameDiskAlone) {
  const struct {
    const char* set;
    int disks;
  } cases[] = {
      {"set2.d88", 2},
      {"set5.d88", 5},
      {"archives/set2.d88.gz", 2},
      {"archives/set5.d88.gz", 5},
      {"archives/set2.d88.zip", 2},
      {"archives/set5.d88.zip", 5},
  };
  for (const auto& c : cases) {
    const std::string set = FixturePath(c.set);
    for (int n = 1; n <= c.disks; ++n) {
      const std::string alone = FixturePath("setdisk" + std::to_string(n) + ".img");
      for (const auto& command : Commands()) {
        const std::string what =
            std::string(c.set) + " disk " + std::to_string(n) + Quoted(command);
        ProgramRun expected = RunOnDrive(alone, command);
        ProgramRun got = RunOnDrive(set, command, {"ZONPEL_DISK_A=" + std::to_string(n)});
        ASSERT_EQ(expected.status, 0) << what;
        EXPECT_FALSE(expected.out.empty()) << what;
        EXPECT_EQ(got.status, 0) << what;
        EXPECT_TRUE(got.out == expected.out) << what;  // byte for byte
        EXPECT_EQ(got.err, "") << what;
      }
      // Its file copied off the set is the file copied off the disk alone.
      const std::string file = "/DISK" + std::to_string(n) + ".TXT";
      ProgramRun expected = RunOnDrive(alone, {"--copy", "A:", file, "-F-"});
      ProgramRun got =
          RunOnDrive(set, {"--copy", "A:", file, "-F-"}, {"ZONPEL_DISK_A=" + std::to_string(n)});
      EXPECT_EQ(got.status, 0) << c.set << file;
      EXPECT_EQ(got.out, "THIS IS DISK " + std::to_string(n) + " OF THE SET\r\n") << c.set << file;
      EXPECT_EQ(got.out, expected.out) << c.set << file;
    }
    // Unasked: disk 1, and one line that names the disks and how to pick another.
    for (const auto& command : Commands()) {
      const std::string what = std::string(c.set) + Quoted(command);
      ProgramRun expected = RunOnDrive(FixturePath("setdisk1.img"), command);
      ProgramRun got = RunOnDrive(set, command);
      EXPECT_EQ(got.status, 0) << what;
      EXPECT_TRUE(got.out == expected.out) << what;
      EXPECT_EQ(got.err, Announcement(set, c.disks)) << what;
    }
  }
}

// What ZONPEL_DISK_A names, when it names no disk: the drive does not exist.
TEST(D88Sets, ADiskThatIsNotThereIsNoDrive) {
  const std::string set = FixturePath("set5.d88"), single = FixturePath("setdisk1.img");
  const std::string d88 = FixturePath("floppy144.d88");
  const struct {
    std::string image, value, reason;
  } cases[] = {
      {set, "6", set + ": the image holds 5 disks, and ZONPEL_DISK_A=6 names none of them"},
      {set, "65535", set + ": the image holds 5 disks, and ZONPEL_DISK_A=65535 names none of them"},
      {single, "2", single + ": the image holds one disk, and ZONPEL_DISK_A=2 names none"},
      {d88, "2", d88 + ": the image holds one disk, and ZONPEL_DISK_A=2 names none"},
      {set, "0", "ZONPEL_DISK_A=0: not a number from 1 to 65535"},
      {set, "x", "ZONPEL_DISK_A=x: not a number from 1 to 65535"},
      {set, "65536", "ZONPEL_DISK_A=65536: not a number from 1 to 65535"},
      {set, "-1", "ZONPEL_DISK_A=-1: not a number from 1 to 65535"},
  };
  ProgramRun none = RunOnDrive("/nonexistent/zonpel.img", {"A:"});
  for (const auto& c : cases) {
    ProgramRun dump = RunOnDrive(c.image, {"A:"}, {"ZONPEL_DISK_A=" + c.value});
    EXPECT_EQ(dump.status, 1) << c.value;
    EXPECT_TRUE(dump.out == none.out) << c.value;  // the refusal, no dump
    EXPECT_EQ(dump.err, "zonpel: A: " + c.reason + "\n") << c.value;
    ProgramRun map = RunOnDrive(c.image, {"--map", "A:"}, {"ZONPEL_DISK_A=" + c.value});
    EXPECT_EQ(map.status, 2) << c.value;
    EXPECT_EQ(map.out, "") << c.value;
    EXPECT_EQ(map.err, "zonpel: A: " + c.reason + "\n") << c.value;
  }
  // Disk 1 of a file of one disk is that disk.
  ProgramRun one = RunOnDrive(single, {"A:", "-D"}, {"ZONPEL_DISK_A=1"});
  EXPECT_EQ(one.status, 0);
  EXPECT_TRUE(one.out == RunOnDrive(single, {"A:", "-D"}).out);
  EXPECT_EQ(one.err, "");
}

void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

TEST(D88Sets, ADamagedSetIsRefusedWithTheDiskWhereItGoesWrong) {
  const std::vector<uint8_t> whole = ReadWholeFile(FixturePath("set5.d88"));
  ASSERT_FALSE(whole.empty());
  // Where each disk starts, by the sizes in the headers.
  std::vector<size_t> starts = {0};
  while (starts.back() < whole.size())
    starts.push_back(starts.back() + Le32(whole, starts.back() + 0x1C));
  ASSERT_EQ(starts.size(), 6u);
  ASSERT_EQ(starts.back(), whole.size());

  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string reason;
  } cases[] = {
      {"the last disk a byte short", std::vector<uint8_t>(whole.begin(), whole.end() - 1),
       "disk 5 is cut short by the end of the file (the disks before it end at byte " +
           std::to_string(starts[4]) + ")"},
      {"cut inside the header of disk 3",
       std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(starts[2] + 100)),
       "disk 3 is cut short by the end of the file (the disks before it end at byte " +
           std::to_string(starts[2]) + ")"},
      {"a byte after the last disk",
       [&] {
         std::vector<uint8_t> b = whole;
         b.push_back(0);
         return b;
       }(),
       "disk 6 is cut short by the end of the file (the disks before it end at byte " +
           std::to_string(whole.size()) + ")"},
      {"disk 3's first track past its end",
       [&] {
         std::vector<uint8_t> b = whole;
         PutLe32(b, starts[2] + 0x20, Le32(b, starts[2] + 0x1C));
         return b;
       }(),
       "disk 3 starts with no valid D88 header (the disks before it end at byte " +
           std::to_string(starts[2]) + ")"},
      {"disk 2 sized smaller than a header",
       [&] {
         std::vector<uint8_t> b = whole;
         PutLe32(b, starts[1] + 0x1C, 0x100);
         return b;
       }(),
       "disk 2 starts with no valid D88 header (the disks before it end at byte " +
           std::to_string(starts[1]) + ")"},
      {"disk 4 sized past the end of the file",
       [&] {
         std::vector<uint8_t> b = whole;
         PutLe32(b, starts[3] + 0x1C, static_cast<uint32_t>(whole.size()));
         return b;
       }(),
       "disk 4 is cut short by the end of the file (the disks before it end at byte " +
           std::to_string(starts[3]) + ")"},
  };
  for (const auto& c : cases) {
    ScratchDirectory dir;
    const std::string path = dir.File("damaged.d88");
    WriteWholeFile(path, c.bytes);
    const std::string line =
        "zonpel: A: " + path + ": a D88 file of several disks that is damaged: " + c.reason + "\n";
    for (const char* disk : {"", "1", "2"}) {
      std::vector<std::string> env;
      if (*disk != '\0') env.push_back(std::string("ZONPEL_DISK_A=") + disk);
      for (const auto& command :
           {std::vector<std::string>{"A:"}, std::vector<std::string>{"A:", "-G"},
            std::vector<std::string>{"--map", "A:"}}) {
        const std::string what = std::string(c.what) + " disk " + disk + Quoted(command);
        ProgramRun run = RunOnDrive(path, command, env);
        EXPECT_EQ(run.err, line) << what;
        if (command[0] == "A:") {
          EXPECT_EQ(run.status, 1) << what;
          // The refusal of a drive that is not there: never dumped as a raw disk.
          EXPECT_TRUE(run.out == RunOnDrive("/nonexistent/zonpel.img", command).out) << what;
        } else {
          EXPECT_EQ(run.status, 2) << what;
          EXPECT_EQ(run.out, "") << what;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zonpel::testing
