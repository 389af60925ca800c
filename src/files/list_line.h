// One line of --list, tab-separated:
//
//   file	2847	1995-07-14 12:34:56	-----A	0021-0026+	/DOC/MEMO.TXT
//   KIND	SIZE	DATE	ATTR	SECTORS	PATH
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/host_files.h"

namespace zonpel {

struct ListRow {
  const char* Kind = "file";  // file, dir, label or deleted
  bool HasSize = true;        // false: "-" (a directory, a label)
  uint32_t Size = 0;
  uint16_t Date = 0, Time = 0;  // as DOS stores them
  uint8_t Attributes = 0;
  bool HasRun = false;  // false: "-" (an empty file, a label, a deleted file with no guess)
  uint32_t First = 0, Last = 0;  // the sectors of the first run
  bool More = false;             // more runs follow the first
  std::string_view Path;         // escaped already
};

// Appends the row's line, with its "\n", to out.
void AppendListLine(const ListRow& row, std::string& out);

// The time that a DOS date and time give, as stored (even seconds); false for a date of
// zero, which stands for no date.
bool DosLocalTime(uint16_t date, uint16_t time, LocalTime& out);

// The same, false also for a time that no clock shows (month 0 or 13, hour 24, minute 60):
// a file gets no such time, which a host would read as another day.
bool DosFileTime(uint16_t date, uint16_t time, LocalTime& out);

}  // namespace zonpel
