// The command table. A new command is one row here: its word, its bit (main/options.h),
// its synopsis and help (each marked N_, for the catalogs), and its run function in a file
// of its own.
#include "main/commands.h"

#include <cstring>
#include <iterator>

#include "main/container_words.h"
#include "main/files_words.h"
#include "main/map_words.h"
#include "main/view_words.h"
#include "text/translate.h"

namespace zonpel {

// Maps the first word of a command line to the function that carries it out. ZonpelMain hands
// argv[1] to FindCommand and, on a match, returns what the row's Run returns, before any dump
// setting is touched; on nullptr it goes on to treat the word as a drive. Related commands share
// one runner: --list and --copy both reach RunFilesWords, --info and --raw both reach
// RunContainerWords, and those tell their two commands apart by reading argv[1] again. Words are
// compared whole, so the order of rows does not affect the lookup.
const CommandRow kCommands[] = {
    {"--map", kMap, N_("--map DRIVE [PATH] [--picture] [-Bhex] [-Ehex] [-Lhex]"),
     N_("\n"
        "--map: what each sector of a FAT volume is and whose, one line per run of sectors:\n"
        "  SECTORS  ROLE  CLUSTERS  PATH   (roles: boot fsinfo backup reserved fat1 fat2\n"
        "  root dir file free bad lost cross deleted tail); with PATH, that file's or\n"
        "  directory's lines only; --picture draws the volume as a grid with a legend.\n"),
     RunMapWords},
    {"--find", kFind, N_("--find DRIVE TEXT [-Bhex] [-Ehex] [-Lhex] [-0|-1|-2]"),
     N_("--find: where TEXT lies, as Shift_JIS (-1, the default), as JIS codes (-2) or as\n"
        "  bytes (-0), also across sector boundaries: SECTOR:OFFSET  CODE  ROLE  PATH.\n"
        "  Exit status as grep's: 0 found, 1 not found, 2 a refused drive or a wrong word.\n"
        "Their sector numbers are 32-bit; a dump's -B reaches only sector FFFF.\n"
        "  zonpel --map A: /DOC/MEMO.TXT    gives  0026-002B  file  5-A  /DOC/MEMO.TXT\n"
        "  zonpel A: -B26 -L6               dumps those 6 sectors\n"),
     RunMapWords},
    {"--list", kList, N_("--list DRIVE [PATH] [-a]"),
     N_("\n"
        "--list: every file and directory under PATH (the whole disk without it), depth\n"
        "  first: KIND  SIZE  DATE  ATTR  SECTORS  PATH   (kinds: file dir label, and\n"
        "  deleted with -a); SECTORS is the first run, + when the file has more.\n"),
     RunFilesWords},
    {"--copy", kCopy, N_("--copy DRIVE PATH... [-Fdir] [-a]"),
     N_("--copy: takes each PATH (a file, or a directory with all under it) off the disk\n"
        "  into the folder -F names (default the current one), with its times; never\n"
        "  over a file that is there. -F- writes one file to standard output; -a takes\n"
        "  deleted files too, where their clusters are still free.\n"
        "  zonpel --find A: MEMO              gives  0025:000  ascii  file  /DOC/MEMO.TXT\n"
        "  zonpel --copy A: /DOC/MEMO.TXT -Fout  writes out/MEMO.TXT\n"),
     RunFilesWords},
    {"--info", kInfo, N_("--info DRIVE"),
     N_("\n"
        "--info: what the drive is: how it was opened (archive, pipe, partition, offset),\n"
        "  its container's header (D88, NFD, DIM, FDI, HDI, NHD, THD), its partition table,\n"
        "  its sectors and their sizes, the boot sector, and one line a track of a D88 or\n"
        "  NFD with every odd sector named (deleted, CRC error, another size, stored twice).\n"),
     RunContainerWords},
    {"--raw", kRaw, N_("--raw DRIVE -Fname [-Bhex] [-Ehex] [-Lhex]"),
     N_("--raw: the drive's sectors as a plain image into the file (-F- standard output),\n"
        "  the file replaced only when whole; a sector that cannot be read is written as\n"
        "  zeros and named on standard error (exit status 1). For a floppy emulator:\n"
        "  ZONPEL_DRIVE_A=game.d88 zonpel --raw A: -Fgame.hdm\n"),
     RunContainerWords},
    {"--view", kView, N_("--view DRIVE [PATH] [-Bhex] [-0|-1|-2|-C]"),
     N_("--view: walk the drive at the terminal, read-only, a sector at a time: its dump\n"
        "  lines under a top line with the sector, its role and owner (as --map says) and\n"
        "  the mode; keys as in less: j k, Space b, ] [ (sector), g G, : (to a sector),\n"
        "  c (cluster), f (file, Tab completes), > < (same owner), / n N (search), m (map),\n"
        "  t (mode), ? (keys), q. Starts at PATH's first sector, or at -B.\n"),
     RunViewWords},
};
// The header declares the array with kCommandCount as its bound, so a row added or removed here
// needs that constant changed in the same step: an eighth row needs 8 there.
static_assert(std::size(kCommands) == kCommandCount);

// The match is exact and case-sensitive: "--map" finds its row, while "--MAP", "--ma" and
// "--map=A:" give nullptr. The word must not be null, since strcmp reads it; ZonpelMain calls this
// only when argc is at least 2. The result points into the static table, so it stays valid for the
// whole run and is not to be freed.
const CommandRow* FindCommand(const char* word) {
  // Bound by reference, because the address of the row is returned; with a copy the pointer would
  // dangle as soon as the loop ended.
  for (const CommandRow& row : kCommands) {
    if (std::strcmp(word, row.Word) == 0) return &row;
  }
  return nullptr;
}

}  // namespace zonpel
