// The line of one directory entry in --list.
#include "files/list_line.h"

namespace zonpel {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

void AppendDecimal(std::string& out, uint64_t value, int width = 1) {
  char text[24];
  int n = 0;
  do {
    text[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 || n < width);
  while (n > 0) out += text[--n];
}

// Uppercase hexadecimal, at least four digits, as the map writes sectors.
void AppendSector(std::string& out, uint32_t value) {
  char text[8];
  int n = 0;
  do {
    text[n++] = kDigits[value & 15];
    value >>= 4;
  } while (value != 0 || n < 4);
  while (n > 0) out += text[--n];
}

}  // namespace

bool DosLocalTime(uint16_t date, uint16_t time, LocalTime& out) {
  if (date == 0) return false;
  out.Year = 1980 + (date >> 9);
  out.Month = date >> 5 & 15;
  out.Day = date & 31;
  out.Hour = time >> 11;
  out.Minute = time >> 5 & 63;
  out.Second = (time & 31) * 2;
  return true;
}

bool DosFileTime(uint16_t date, uint16_t time, LocalTime& out) {
  LocalTime t;
  if (!DosLocalTime(date, time, t)) return false;
  if (t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Hour > 23 || t.Minute > 59 || t.Second > 59) {
    return false;
  }
  out = t;
  return true;
}

void AppendListLine(const ListRow& row, std::string& out) {
  out += row.Kind;
  out += '\t';
  if (row.HasSize) {
    AppendDecimal(out, row.Size);
  } else {
    out += '-';
  }
  out += '\t';
  LocalTime t;
  if (DosLocalTime(row.Date, row.Time, t)) {
    AppendDecimal(out, static_cast<uint64_t>(t.Year), 4);
    out += '-';
    AppendDecimal(out, static_cast<uint64_t>(t.Month), 2);
    out += '-';
    AppendDecimal(out, static_cast<uint64_t>(t.Day), 2);
    out += ' ';
    AppendDecimal(out, static_cast<uint64_t>(t.Hour), 2);
    out += ':';
    AppendDecimal(out, static_cast<uint64_t>(t.Minute), 2);
    out += ':';
    AppendDecimal(out, static_cast<uint64_t>(t.Second), 2);
  } else {
    out += '-';
  }
  out += '\t';
  static constexpr struct {
    uint8_t Bit;
    char Letter;
  } kAttributes[] = {{0x01, 'R'}, {0x02, 'H'}, {0x04, 'S'}, {0x08, 'V'}, {0x10, 'D'}, {0x20, 'A'}};
  for (const auto& a : kAttributes) out += (row.Attributes & a.Bit) != 0 ? a.Letter : '-';
  out += '\t';
  if (row.HasRun) {
    AppendSector(out, row.First);
    out += '-';
    AppendSector(out, row.Last);
    if (row.More) out += '+';
  } else {
    out += '-';
  }
  out += '\t';
  out += row.Path;
  out += '\n';
}

}  // namespace zonpel
