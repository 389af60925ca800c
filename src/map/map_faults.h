// What --map and --find say of their own on standard error, as values (a code and its
// fields), worded in one table:
//
//   A: and 3 more on the drive: zonpel --map A: shows them
//   A: sectors 0010-0013 cannot be read; they are skipped
#pragma once

#include <cstdint>
#include <string>

namespace zonpel {

enum class MapFaultCode : uint8_t {
  MoreOnDrive,     // Count more faults of the volume lie off PATH's way
  NoSuchPath,      // PATH (Word) is not on the drive
  NotShiftJis,     // --find's TEXT (Word) has characters that Shift_JIS lacks
  NotJis,          // --find's TEXT (Word) has characters that JIS X 0208 lacks
  SectorsSkipped,  // --find could not read sectors First to Last
};

struct MapFault {
  MapFaultCode Code = MapFaultCode::NoSuchPath;
  uint8_t Drive = 0;  // 0 for A:
  uint64_t Count = 0;
  uint32_t First = 0, Last = 0;
  std::string Word = "";  // from the command line, escaped already
};

// The line of fault in the user's language (UTF-8, no line end, no "zonpel: "): the drive
// ("A: ") first, but for --find's TEXT, which the command line names first.
std::string MapFaultLine(const MapFault& fault);

// The English sentence of a code, with its placeholders: for the catalogs and the tests.
const char* MapFaultSentence(MapFaultCode code);

}  // namespace zonpel
