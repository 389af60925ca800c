// The command table. A new command is one row here: its word, its bit (main/options.h),
// its synopsis and help, and its run function in a file of its own.
#include "main/commands.h"

#include <cstring>
#include <iterator>

#include "main/container_words.h"
#include "main/map_words.h"

namespace zonpel {

const CommandRow kCommands[] = {
    {"--map", kMap, "--map DRIVE [PATH] [--picture] [-Bhex] [-Ehex] [-Lhex]",
     "\n"
     "--map: what each sector of a FAT volume is and whose, one line per run of sectors:\n"
     "  SECTORS  ROLE  CLUSTERS  PATH   (roles: boot fsinfo backup reserved fat1 fat2\n"
     "  root dir file free bad lost cross deleted tail); with PATH, that file's or\n"
     "  directory's lines only; --picture draws the volume as a grid with a legend.\n",
     RunMapWords},
    {"--find", kFind, "--find DRIVE TEXT [-Bhex] [-Ehex] [-Lhex] [-0|-1|-2]",
     "--find: where TEXT lies, as Shift_JIS (-1, the default), as JIS codes (-2) or as\n"
     "  bytes (-0), also across sector boundaries: SECTOR:OFFSET  CODE  ROLE  PATH.\n"
     "  Exit status as grep's: 0 found, 1 not found, 2 a refused drive or a wrong word.\n"
     "Their sector numbers are 32-bit; a dump's -B reaches only sector FFFF.\n"
     "  zonpel --map A: /DOC/MEMO.TXT    gives  0026-002B  file  5-A  /DOC/MEMO.TXT\n"
     "  zonpel A: -B26 -L6               dumps those 6 sectors\n",
     RunMapWords},
    {"--info", kInfo, "--info DRIVE",
     "\n"
     "--info: what the drive is: how it was opened (archive, pipe, partition, offset), its\n"
     "  container's header (D88, NFD, DIM, FDI, HDI, NHD, THD), its partition table, its\n"
     "  sectors and their sizes, the boot sector, and one line a track of a D88 or NFD\n"
     "  with every odd sector named (deleted, CRC error, another size, stored twice).\n",
     RunContainerWords},
    {"--raw", kRaw, "--raw DRIVE -Fname [-Bhex] [-Ehex] [-Lhex]",
     "--raw: the drive's sectors as a plain image into the file (-F- standard output),\n"
     "  the file replaced only when whole; a sector that cannot be read is written as\n"
     "  zeros and named on standard error (exit status 1). For a floppy emulator:\n"
     "  ZONPEL_DRIVE_A=game.d88 zonpel --raw A: -Fgame.hdm\n",
     RunContainerWords},
};
static_assert(std::size(kCommands) == kCommandCount);

const CommandRow* FindCommand(const char* word) {
  for (const CommandRow& row : kCommands) {
    if (std::strcmp(word, row.Word) == 0) return &row;
  }
  return nullptr;
}

}  // namespace zonpel
