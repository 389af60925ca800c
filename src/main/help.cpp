// The short help of --help and the version of --version, on standard output as zonpel's own
// text (text/own_text.h: UTF-8 with LF in a UTF-8 or C locale, into a pipe too). Each option
// line is in English, followed by the meaning that the usage gives it:
//
//   -P        one screen page at a time, any key goes on  一画面ずつ表示
//
// The meaning is the usage's own, in the stream's encoding (Shift_JIS or UTF-8), and left
// out in ASCII, where the English says it all. In Japanese (text/translate.h) each line is
// the catalog's, which says the meaning itself.
#include "main/help.h"

#include <cstring>
#include <iterator>
#include <string>

#include "main/command_line.h"
#include "text/own_text.h"
#include "text/translate.h"

#ifndef ZONPEL_VERSION
#error "ZONPEL_VERSION is set by the build from the project's version"
#endif

namespace zonpel {

namespace {

constexpr char kHelpWord[] = "--help";
constexpr char kVersionWord[] = "--version";

constexpr char kHelpHead[] =
    N_("Usage: zonpel DRIVE [OPTION]...\n"
       "       zonpel --map DRIVE [PATH] [--picture] [-Bhex] [-Ehex] [-Lhex]\n"
       "       zonpel --find DRIVE TEXT [-Bhex] [-Ehex] [-Lhex] [-0|-1|-2]\n"
       "       zonpel --help | --version\n"
       "Dumps the logical sectors of an MS-DOS or PC-98 drive: hexadecimal cells and a\n"
       "character column (Shift_JIS by default), one sector at a time.\n"
       "\n"
       "DRIVE is a letter (A:, a or A:\\); ZONPEL_DRIVE_A names the image or device of A:.\n"
       "Each option is one word after the drive: any first character (- or /), the letter,\n"
       "and the value at once, in hexadecimal. Later words win.\n"
       "\n");

// --map and --find, after the options of the dump.
constexpr char kMapHelp[] =
    N_("\n"
       "--map: what each sector of a FAT volume is and whose, one line per run of sectors:\n"
       "  SECTORS  ROLE  CLUSTERS  PATH   (roles: boot fsinfo backup reserved fat1 fat2\n"
       "  root dir file free bad lost cross deleted tail); with PATH, that file's or\n"
       "  directory's lines only; --picture draws the volume as a grid with a legend.\n"
       "--find: where TEXT lies, as Shift_JIS (-1, the default), as JIS codes (-2) or as\n"
       "  bytes (-0), also across sector boundaries: SECTOR:OFFSET  CODE  ROLE  PATH.\n"
       "  Exit status as grep's: 0 found, 1 not found, 2 a refused drive or a wrong word.\n"
       "Their sector numbers are 32-bit; a dump's -B reaches only sector FFFF.\n"
       "  zonpel --map A: /DOC/MEMO.TXT    gives  0026-002B  file  5-A  /DOC/MEMO.TXT\n"
       "  zonpel A: -B26 -L6               dumps those 6 sectors\n");

// One line per option of the usage, in its order; the usage's meaning follows each.
constexpr const char* kOptionHelp[] = {
    N_("  -P        one screen page at a time, any key goes on  "),
    N_("  -Bhex     first sector (default 0)                    "),
    N_("  -Ehex     last sector, included                       "),
    N_("  -Lhex     number of sectors (wins over -E)            "),
    N_("  -C        characters only, 64 to a line               "),
    N_("  -0, -O    ASCII character column                      "),
    N_("  -1        Shift_JIS character column (the default)    "),
    N_("  -2        JIS character column, shown as Shift_JIS    "),
    N_("  -Fname    dump into a file (-F alone: A_DRIVE.DMP)    "),
    N_("  -D        a summary of the drive instead of a dump    "),
    N_("  -G        forced: dump what reads, errors or not      "),
};
static_assert(std::size(kOptionHelp) + 1 == kUsageLineCount,
              "one help line for each option line of the usage");

// The usage's meanings of the options, in UTF-8, in the same order (a test holds them to
// the usage's Shift_JIS).
constexpr const char* kMeaningsUtf8[] = {
    "一画面ずつ表示", "開始セクタ番号",   "終了セクタ番号",           "表示セクタ数",
    "文字のみ表示",   "アスキ－文字表示", "シフトＪＩＳコードで表示", "ＪＩＳコードで表示",
    "ファイルに出力", "ディスク状況表示", "強引にダンプ表示",
};
static_assert(std::size(kMeaningsUtf8) == std::size(kOptionHelp));

// The tail of the help and the version speak of Windows in zonpel.exe, of Linux elsewhere: how a
// variable is set there, what shows the dump, where the manual and the licences are.
#ifdef _WIN32
constexpr char kHelpTail[] =
    N_("\n"
       "Environment: ZONPEL_DRIVE_X, ZONPEL_CURRENT_DRIVE, ZONPEL_SECTOR_SIZE_X,\n"
       "ZONPEL_PARTITION_X, ZONPEL_OFFSET_X, ZONPEL_MEMBER_X, ZONPEL_CONSOLE (utf8 or sjis),\n"
       "ZONPEL_AMBIGUOUS (wide: ambiguous characters two columns), TMP.\n"
       "With ZONPEL_DRIVE_X unset, X: is Windows' own drive \\\\.\\X:, which only an\n"
       "elevated prompt (Run as administrator) may read.\n"
       "A dump is Shift_JIS with CR LF line ends, shown in Unicode in a console window;\n"
       "through a pipe the exact bytes: zonpel A: | more (in code page 932, chcp 932)\n"
       "Exit status: 0 after a dump or a summary, 1 after the usage, a refused drive, an\n"
       "output file that cannot be made or written, or Ctrl-C.\n"
       "\n"
       "Example in cmd:        set \"ZONPEL_DRIVE_A=floppy.img\"\n"
       "                       zonpel A: -L2\n"
       "Example in PowerShell: $env:ZONPEL_DRIVE_A = \"floppy.img\"; zonpel A: -L2\n"
       "The manual: zonpel.txt, beside zonpel.exe\n");

constexpr char kVersionText[] = "zonpel " ZONPEL_VERSION " for Windows (x64)\n";
constexpr char kLicenceText[] =
    N_("MIT License (LICENSE, beside zonpel.exe; the licences of the libraries inside it\n"
       "in its licenses folder)\n");
#else
constexpr char kHelpTail[] =
    N_("\n"
       "Environment: ZONPEL_DRIVE_X, ZONPEL_CURRENT_DRIVE, ZONPEL_SECTOR_SIZE_X,\n"
       "ZONPEL_PARTITION_X, ZONPEL_OFFSET_X, ZONPEL_MEMBER_X, ZONPEL_CONSOLE (utf8 or sjis),\n"
       "ZONPEL_AMBIGUOUS (wide: ambiguous characters two columns), TMPDIR.\n"
       "A dump is Shift_JIS with CR LF line ends, converted to UTF-8 at a UTF-8 terminal;\n"
       "through a pipe: ZONPEL_CONSOLE=utf8 zonpel A: | less\n"
       "Exit status: 0 after a dump or a summary, 1 after the usage, a refused drive, an\n"
       "output file that cannot be made or written, or Ctrl-C.\n"
       "\n"
       "Example: ZONPEL_DRIVE_A=floppy.img zonpel A: -L2\n"
       "The manual: man zonpel\n");

constexpr char kVersionText[] = "zonpel " ZONPEL_VERSION "\n";
constexpr char kLicenceText[] =
    N_("MIT License (the LICENSE file; share/doc/zonpel/copyright once installed)\n");
#endif

// The help, in UTF-8. A translated option line says its meaning itself; an English one is
// followed by the usage's, but in ASCII, where the English says it all.
std::string HelpText(OwnEncoding encoding) {
  std::string text = Tr(kHelpHead);
  for (size_t i = 0; i < std::size(kOptionHelp); ++i) {
    const char* line = Tr(kOptionHelp[i]);
    text += line;
    if (line == kOptionHelp[i] && encoding != OwnEncoding::Ascii) {
      text += kMeaningsUtf8[i];
    } else {
      while (text.back() == ' ') text.pop_back();
    }
    text += '\n';
  }
  text += Tr(kMapHelp);
  text += Tr(kHelpTail);
  return text;
}

}  // namespace

bool IsInfoWord(const char* firstWord) {
  return std::strcmp(firstWord, kHelpWord) == 0 || std::strcmp(firstWord, kVersionWord) == 0;
}

int PrintInfo(RunState& run, const char* firstWord) {
  OwnStream out = run.Dos.OwnOutput();
  if (out.Sink == nullptr) return 0;
  const bool version = std::strcmp(firstWord, kVersionWord) == 0;
  WriteOwnText(out,
               version ? std::string(kVersionText) + Tr(kLicenceText) : HelpText(out.Encoding));
  return 0;
}

const char* HelpMeaningUtf8(size_t option) {
  return option < std::size(kMeaningsUtf8) ? kMeaningsUtf8[option] : nullptr;
}

}  // namespace zonpel
