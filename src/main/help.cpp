// The short help of --help and the version of --version, on standard output as zonpel's own
// text (text/own_text.h: UTF-8 with LF in a UTF-8 or C locale, into a pipe too). Each option
// line is in English, followed by the meaning that the usage gives it:
//
//   -P        one screen page at a time, any key goes on  一画面ずつ表示
//
// The meaning is the usage's own, in the stream's encoding (Shift_JIS or UTF-8), and left
// out in ASCII, where the English says it all. Every sentence is looked up in the catalog
// (text/translate.h): in Japanese each option line is the catalog's, which says the meaning
// itself.
#include "main/help.h"

#include <cstring>
#include <string>

#include "main/commands.h"
#include "main/options.h"
#include "text/own_text.h"
#include "text/translate.h"

#ifndef ZONPEL_VERSION
#error "ZONPEL_VERSION is set by the build from the project's version"
#endif

namespace zonpel {

namespace {

constexpr char kHelpWord[] = "--help";
constexpr char kVersionWord[] = "--version";

// Before the synopsis line of each command of the command table.
constexpr char kHelpUsage[] = N_("Usage: zonpel DRIVE [OPTION]...\n");
// TRANSLATORS: as wide as "Usage: " of the line before, so that each "zonpel" stands under
// the first.
constexpr char kSynopsisIndent[] = N_("       zonpel ");

constexpr char kHelpHead[] =
    N_("       zonpel --help | --version\n"
       "Dumps the logical sectors of an MS-DOS or PC-98 drive: hexadecimal cells and a\n"
       "character column (Shift_JIS by default), one sector at a time.\n"
       "\n"
       "DRIVE is a letter (A:, a or A:\\); ZONPEL_DRIVE_A names the image or device of A:.\n"
       "Each option is one word after the drive: any first character (- or /), the letter,\n"
       "and the value at once, in hexadecimal. Later words win.\n"
       "\n");

// The tail of the help and the version speak of Windows in zonpel.exe, of Linux elsewhere: how a
// variable is set there, what shows the dump, where the manual and the licences are.
#ifdef _WIN32
constexpr char kHelpTail[] =
    N_("\n"
       "Environment: ZONPEL_DRIVE_X, ZONPEL_CURRENT_DRIVE, ZONPEL_SECTOR_SIZE_X,\n"
       "ZONPEL_PARTITION_X, ZONPEL_OFFSET_X, ZONPEL_MEMBER_X, ZONPEL_DISK_X,\n"
       "ZONPEL_CONSOLE (utf8 or sjis), ZONPEL_AMBIGUOUS (wide: ambiguous characters two\n"
       "columns), TMP.\n"
       "With ZONPEL_DRIVE_X unset, X: is Windows' own drive \\\\.\\X:, which only an\n"
       "elevated prompt (Run as administrator) may read.\n"
       "A dump is Shift_JIS with CR LF line ends, shown in Unicode in a console window;\n"
       "through a pipe the exact bytes: zonpel A: | more (in code page 932, chcp 932)\n"
       "Exit status: 0 after a dump or a summary, 1 after the usage, a refused drive, an\n"
       "output file that cannot be made or written, or Ctrl-C.\n"
       "After --map, --list, --copy, --info, --raw, --view: 0; 1 when something went\n"
       "wrong on the way (standard error says what); 2 for a refused drive or a wrong\n"
       "word. --find as grep (above).\n"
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
       "ZONPEL_PARTITION_X, ZONPEL_OFFSET_X, ZONPEL_MEMBER_X, ZONPEL_DISK_X,\n"
       "ZONPEL_CONSOLE (utf8 or sjis), ZONPEL_AMBIGUOUS (wide: ambiguous characters two\n"
       "columns), TMPDIR.\n"
       "A dump is Shift_JIS with CR LF line ends, converted to UTF-8 at a UTF-8 terminal;\n"
       "through a pipe: ZONPEL_CONSOLE=utf8 zonpel A: | less\n"
       "Exit status: 0 after a dump or a summary, 1 after the usage, a refused drive, an\n"
       "output file that cannot be made or written, or Ctrl-C.\n"
       "After --map, --list, --copy, --info, --raw, --view: 0; 1 when something went\n"
       "wrong on the way (standard error says what); 2 for a refused drive or a wrong\n"
       "word. --find as grep (above).\n"
       "\n"
       "Example: ZONPEL_DRIVE_A=floppy.img zonpel A: -L2\n"
       "The manual: man zonpel\n");

constexpr char kVersionText[] = "zonpel " ZONPEL_VERSION "\n";
constexpr char kLicenceText[] =
    N_("MIT License (the LICENSE file; share/doc/zonpel/copyright once installed)\n");
#endif

// The help, in UTF-8: the synopses, the dump's options from the option table, each
// command's paragraph, the tail. A translated option line says its meaning itself; an
// English one is followed by the usage's, but in ASCII, where the English says it all.
std::string HelpText(OwnEncoding encoding) {
  std::string text = Tr(kHelpUsage);
  for (const CommandRow& command : kCommands) {
    text += Tr(kSynopsisIndent);
    text += Tr(command.Synopsis);
    text += '\n';
  }
  text += Tr(kHelpHead);
  for (const OptionRow& row : kOptions) {
    if ((row.Commands & kDump) == 0 || row.Help == nullptr) continue;
    const char* line = Tr(row.Help);
    text += line;
    if (line == row.Help && encoding != OwnEncoding::Ascii) {
      text += row.MeaningUtf8;
    } else {
      while (text.back() == ' ') text.pop_back();
    }
    text += '\n';
  }
  for (const CommandRow& command : kCommands) text += Tr(command.Help);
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

}  // namespace zonpel
