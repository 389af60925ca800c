// The dump line. A hex line (77 characters, then CR LF):
//
//  000200   00 01 02 03 04 05 06 07   08 09 0A 0B 0C 0D 0E 0F  ................
//
// a character-only line (-C; 74 characters): address, three blanks, 64 characters.
//
// A line is built from lookup tables in one fixed buffer and goes out in one write: this
// is the inner loop of every dump, two million lines for a 32 MiB drive.
#include "render/dump_line.h"

#include <array>
#include <cstring>

#include "render/filters.h"

namespace zonpel {

namespace {

// Room for the longest line and its "\n".
constexpr size_t kDumpLineSize = kHexLineChars + 1;
using DumpLineChars = std::array<char, kDumpLineSize>;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// " XX" for every byte value, padded to four so that a cell is one 4-byte store; the pad
// is overwritten by whatever follows the cell.
struct CellTable {
  char cells[256][4];
};

constexpr CellTable MakeCellTable() {
  CellTable t{};
  for (int b = 0; b < 256; ++b) {
    t.cells[b][0] = ' ';
    t.cells[b][1] = kHexDigits[b >> 4];
    t.cells[b][2] = kHexDigits[b & 15];
    t.cells[b][3] = ' ';
  }
  return t;
}

constexpr CellTable kCells = MakeCellTable();

constexpr size_t kAddressChars = sizeof " 000000" - 1;  // " %05X0"
constexpr size_t kGroupChars = 2 + 8 * 3;               // "  " and eight " %02X"
constexpr size_t kHexCellsChars = 2 * kGroupChars;
constexpr size_t kCharCellsChars = 1;  // " "
constexpr size_t kColumnLead = 2;      // "  " before the characters
constexpr size_t kHexBytes = 16;

static_assert(kAddressChars + kHexCellsChars + kColumnLead + kHexBytes == kHexLineChars);
static_assert(kAddressChars + kCharCellsChars + kColumnLead + kLineChars == kCharLineChars);
static_assert(kCharLineChars + 1 <= kDumpLineSize);
// The last cell's pad byte lands before the character column, inside the buffer.
static_assert(kAddressChars + kHexCellsChars + 1 <= kDumpLineSize);

// The end of the sector's bytes in the buffer. A sector larger than the buffer is shown only
// as far as the buffer holds it, so that no line reads past the buffer.
uint16_t SectorEnd(const RunState& run) {
  uint16_t bytes = run.Geometry.BytesPerSector;
  return bytes < kSectorBufferSize ? bytes : static_cast<uint16_t>(kSectorBufferSize);
}

uint16_t LineInSector(uint16_t page, uint16_t slot) {
  return static_cast<uint16_t>((page - 1) * 16 + slot);
}

// True when slot of page lies within the sector, that is when it makes a dump line.
bool SlotHoldsLine(const RunState& run, uint16_t page, uint16_t slot) {
  unsigned line = LineInSector(page, slot);
  return line * run.Settings.CellWidth < static_cast<unsigned>(SectorEnd(run) / 16);
}

// The hex layout's two groups of eight cells for the slot, written at out; the line's 16
// bytes go to run.Text. Returns the position after the cells.
char* PrintHexCells(RunState& run, uint16_t page, uint16_t slot, char* out) {
  const uint8_t* bytes = run.Buffer.data() + size_t{LineInSector(page, slot)} * kHexBytes;
  std::memcpy(run.Text.data(), bytes, kHexBytes);
  for (size_t group = 0; group < 2; ++group) {
    out[0] = ' ';
    out[1] = ' ';
    out += 2;
    for (size_t i = 0; i < 8; ++i) {
      std::memcpy(out, kCells.cells[bytes[group * 8 + i]], 4);
      out += 3;
    }
  }
  return out;
}

// The character-only layout's blank, written at out; the line's bytes (64, fewer for a last
// line cut by the sector's end) go to run.Text. Returns the position after the blank and sets
// count to the number of bytes copied.
char* CopyCharCells(RunState& run, uint16_t page, uint16_t slot, char* out, uint16_t& count) {
  size_t first = size_t{LineInSector(page, slot)} * kLineChars;
  // A sector whose size is not a multiple of 64 ends its last line at its own end rather
  // than showing what an earlier, larger read left in the buffer.
  size_t end = SectorEnd(run);
  size_t n = end - first < kLineChars ? end - first : kLineChars;
  std::memcpy(run.Text.data(), run.Buffer.data() + first, n);
  count = static_cast<uint16_t>(n);
  out[0] = ' ';
  return out + kCharCellsChars;
}

// Formats the dump line of a slot that holds one into line, "\n" included, without writing
// it anywhere; rebuilds run.Text and advances LineAddress. Returns the length.
size_t FormatDumpLine(RunState& run, uint16_t page, uint16_t slot, DumpLineChars& line) {
  char* out = line.data();
  uint16_t address = run.LineAddress;
  out[0] = ' ';
  out[1] = '0';  // the five-digit field of a 16-bit counter always starts with 0
  out[2] = kHexDigits[address >> 12];
  out[3] = kHexDigits[(address >> 8) & 15];
  out[4] = kHexDigits[(address >> 4) & 15];
  out[5] = kHexDigits[address & 15];
  out[6] = '0';
  out += kAddressChars;
  run.LineAddress = static_cast<uint16_t>(address + run.Settings.CellWidth);

  uint16_t count = kHexBytes;
  if (run.Settings.CellWidth == 1) {
    out = PrintHexCells(run, page, slot, out);
  } else {
    out = CopyCharCells(run, page, slot, out, count);
  }

  switch (run.Settings.Code) {
    case CharCode::Ascii:
      FilterAscii(run.Text, count);
      break;
    case CharCode::ShiftJis:
      FilterShiftJis(run.Text, count);
      break;
    case CharCode::Jis:
      FilterJis(run.Text, count);
      break;
  }

  out[0] = ' ';
  out[1] = ' ';
  out += kColumnLead;
  std::memcpy(out, run.Text.data(), count);
  out += count;
  *out++ = '\n';
  return static_cast<size_t>(out - line.data());
}

}  // namespace

void PrintDumpLine(RunState& run, uint16_t page, uint16_t slot) {
  if (!SlotHoldsLine(run, page, slot)) {
    // Page mode keeps every page sixteen lines high on the console.
    if (run.Settings.PageMode == 1) run.Dos.Console().Write("\n", 1);
    return;
  }
  DumpLineChars line;
  size_t length = FormatDumpLine(run, page, slot, line);
  run.Settings.DumpOutput->Write(line.data(), length);
}

}  // namespace zonpel
