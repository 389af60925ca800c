// The usual failures, each run in English and in Japanese: what standard error says is held
// by tests/golden/messages/NAME.LANG.err (LANG: C or ja), the same bytes from the Linux
// program (message_golden_test.cpp) and from zonpel.exe under Wine
// (windows/message_golden_windows_test.cpp). A case whose words differ between the hosts
// (their own reasons, how a variable is set there) has a file for each:
// NAME.linux.LANG.err and NAME.windows.LANG.err. Each run's working folder is the source
// folder, so that the images' paths, relative to it, read the same on both hosts.
#pragma once

#include <string>
#include <vector>

namespace zonpel::testing {

struct MessageCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> env;  // paths relative to the source folder
  int status;
  bool perHost = false;
  bool linuxOnly = false;  // Windows words it its own way, or has no such case
};

inline const MessageCase kMessageCases[] = {
    {"no_drive", {}, {}, 1},
    {"help_word", {"-h"}, {}, 1},
    {"version_word", {"-V"}, {}, 1},
    {"not_an_option", {"A:", "-X"}, {"ZONPEL_DRIVE_A=samples/floppy.img"}, 1},
    {"value_apart", {"A:", "-L1", "-B", "10"}, {"ZONPEL_DRIVE_A=samples/floppy.img"}, 0},
    {"not_fat", {"A:"}, {"ZONPEL_DRIVE_A=tests/fixtures/notfat.bin"}, 1},
    {"directory", {"A:"}, {"ZONPEL_DRIVE_A=tests/fixtures"}, 1},
    {"bad_partition",
     {"A:"},
     {"ZONPEL_DRIVE_A=tests/fixtures/partitioned.img", "ZONPEL_PARTITION_A=69"},
     1},
    {"bad_sector_size",
     {"A:"},
     {"ZONPEL_DRIVE_A=samples/floppy.img", "ZONPEL_SECTOR_SIZE_A=12x"},
     1},
    {"dump_stops", {"A:", "-B0B40", "-L2"}, {"ZONPEL_DRIVE_A=tests/fixtures/floppy144.img"}, 0},
    {"not_set", {"Q:"}, {}, 1, true},
    {"file_as_drive", {"samples/floppy.img"}, {}, 1, true},
    {"cannot_open", {"A:"}, {"ZONPEL_DRIVE_A=no/such.img"}, 1, true, true},
    {"cannot_create",
     {"A:", "-Fno/such/dir/OUT.DMP", "-L1"},
     {"ZONPEL_DRIVE_A=samples/floppy.img"},
     1,
     true,
     true},
    {"write_fails",
     {"A:", "-F/dev/full", "-L1"},
     {"ZONPEL_DRIVE_A=samples/floppy.img"},
     1,
     true,
     true},
    {"map_sector_short", {"--map", "A:"}, {"ZONPEL_DRIVE_A=tests/fixtures/map/short98.d88"}, 1},
    {"map_volume_faults", {"--map", "A:"}, {"ZONPEL_DRIVE_A=tests/fixtures/damaged.d88"}, 0},
    {"map_faults_off_path",
     {"--map", "A:", "/NOPE"},
     {"ZONPEL_DRIVE_A=tests/fixtures/damaged.d88"},
     1},
    {"copy_zero_filled",
     {"--copy", "A:", "/LONG.TXT", "-F-"},
     {"ZONPEL_DRIVE_A=tests/fixtures/damaged.d88"},
     1},
    {"list_sector_short",
     {"--list", "A:", "/PC98"},
     {"ZONPEL_DRIVE_A=tests/fixtures/map/short98.d88"},
     1},
    {"find_skips_sectors",
     {"--find", "A:", "abc"},
     {"ZONPEL_DRIVE_A=tests/fixtures/damaged.d88"},
     1},
};

// The golden file of a case's standard error in one language ("C" or "ja").
inline std::string MessageGolden(const MessageCase& c, const char* host, const char* language) {
  std::string name = std::string("tests/golden/messages/") + c.name + ".";
  if (c.perHost) name += std::string(host) + ".";
  return name + language + ".err";
}

// The languages: the environment of each, and the name of its golden files.
struct MessageLanguage {
  const char* name;
  const char* locale;  // LC_ALL
};
inline const MessageLanguage kMessageLanguages[] = {{"C", "LC_ALL=C"},
                                                    {"ja", "LC_ALL=ja_JP.UTF-8"}};

}  // namespace zonpel::testing
