// The short help of --help and the version of --version, on standard output like every other
// text of zonpel (Shift_JIS, CR LF, converted at a UTF-8 terminal). Each option line is in
// English, followed by the meaning that the usage gives it:
//
//   -P        one screen page at a time, any key goes on  一画面ずつ表示
#include "main/help.h"

#include <cstring>
#include <iterator>

#include "main/command_line.h"

#ifndef ZONPEL_VERSION
#error "ZONPEL_VERSION is set by the build from the project's version"
#endif

namespace zonpel {

namespace {

constexpr char kHelpWord[] = "--help";
constexpr char kVersionWord[] = "--version";

constexpr char kHelpHead[] =
    "Usage: zonpel DRIVE [OPTION]...\n"
    "       zonpel --help | --version\n"
    "Dumps the logical sectors of an MS-DOS or PC-98 drive: hexadecimal cells and a\n"
    "character column (Shift_JIS by default), one sector at a time.\n"
    "\n"
    "DRIVE is a letter (A:, a or A:\\); ZONPEL_DRIVE_A names the image or device of A:.\n"
    "Each option is one word after the drive: any first character (- or /), the letter,\n"
    "and the value at once, in hexadecimal. Later words win.\n"
    "\n";

// One line per option of the usage, in its order; the usage's meaning follows each.
constexpr const char* kOptionHelp[] = {
    "  -P        one screen page at a time, any key goes on  ",
    "  -Bhex     first sector (default 0)                    ",
    "  -Ehex     last sector, included                       ",
    "  -Lhex     number of sectors (wins over -E)            ",
    "  -C        characters only, 64 to a line               ",
    "  -0, -O    ASCII character column                      ",
    "  -1        Shift_JIS character column (the default)    ",
    "  -2        JIS character column, shown as Shift_JIS    ",
    "  -Fname    dump into a file (-F alone: A_DRIVE.DMP)    ",
    "  -D        a summary of the drive instead of a dump    ",
    "  -G        forced: dump what reads, errors or not      ",
};
static_assert(std::size(kOptionHelp) + 1 == kUsageLineCount,
              "one help line for each option line of the usage");

constexpr char kHelpTail[] =
    "\n"
    "Environment: ZONPEL_DRIVE_X, ZONPEL_CURRENT_DRIVE, ZONPEL_SECTOR_SIZE_X,\n"
    "ZONPEL_PARTITION_X, ZONPEL_OFFSET_X, ZONPEL_MEMBER_X, ZONPEL_CONSOLE (utf8 or sjis),\n"
    "ZONPEL_AMBIGUOUS (wide: ambiguous characters two columns), TMPDIR. Standard output\n"
    "is Shift_JIS with CR LF line ends, converted to UTF-8 at a UTF-8 terminal; through\n"
    "a pipe: ZONPEL_CONSOLE=utf8 zonpel A: | less\n"
    "Exit status: 0 after a dump or a summary, 1 after the usage, a refused drive, an\n"
    "output file that cannot be made or written, or Ctrl-C.\n"
    "\n"
    "Example: ZONPEL_DRIVE_A=floppy.img zonpel A: -L2\n"
    "The manual: man zonpel\n";

constexpr char kVersionText[] =
    "zonpel " ZONPEL_VERSION
    "\n"
    "MIT License (the LICENSE file; share/doc/zonpel/copyright once installed)\n";

// ・・・, which stands between an option and its meaning in every option line of the usage.
constexpr char kMeaningMark[] = "\x81\x45\x81\x45\x81\x45";

// The meaning of one usage line: the text after its marks, line end included.
const char* MeaningOf(const char* usageLine) {
  const char* mark = std::strstr(usageLine, kMeaningMark);
  return mark == nullptr ? "\n" : mark + std::strlen(kMeaningMark);
}

}  // namespace

bool IsInfoWord(const char* firstWord) {
  return std::strcmp(firstWord, kHelpWord) == 0 || std::strcmp(firstWord, kVersionWord) == 0;
}

int PrintInfo(RunState& run, const char* firstWord) {
  TextStream& out = run.Dos.Console();
  if (std::strcmp(firstWord, kVersionWord) == 0) {
    out.Write(kVersionText);
    return 0;
  }
  out.Write(kHelpHead);
  for (size_t i = 0; i < std::size(kOptionHelp); ++i) {
    out.Write(kOptionHelp[i]);
    out.Write(MeaningOf(kUsageLines[i + 1]));
  }
  out.Write(kHelpTail);
  return 0;
}

}  // namespace zonpel
