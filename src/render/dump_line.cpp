// The dump line. A hex line (77 characters, then CR LF):
//
//  000200   00 01 02 03 04 05 06 07   08 09 0A 0B 0C 0D 0E 0F  ................
//
// a character-only line (-C; 74 characters): address, three blanks, 64 characters.
//
// A line is built from lookup tables straight into the output stream's buffer, its CR LF in
// place, so that the stream neither searches nor copies it: this is the inner loop of every
// dump, two million lines for a 32 MiB drive.
#include "render/dump_line.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define ZONPEL_SSSE3_CELLS 1
#endif

#include "core/hex.h"
#include "render/filters.h"

namespace zonpel {

namespace {

// Room for the longest line and its line end, CR LF as the text stream writes it.
constexpr size_t kDumpLineSize = kHexLineChars + 2;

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

// The two hex digits of every byte value, for the address field.
struct PairTable {
  char pairs[256][2];
};

constexpr PairTable MakePairTable() {
  PairTable t{};
  for (int b = 0; b < 256; ++b) {
    t.pairs[b][0] = kHexDigits[b >> 4];
    t.pairs[b][1] = kHexDigits[b & 15];
  }
  return t;
}

constexpr PairTable kPairs = MakePairTable();

constexpr size_t kAddressChars = sizeof " 000000" - 1;  // " %05X0"
constexpr size_t kGroupChars = 2 + 8 * 3;               // "  " and eight " %02X"
constexpr size_t kHexCellsChars = 2 * kGroupChars;
constexpr size_t kCharCellsChars = 1;  // " "
constexpr size_t kColumnLead = 2;      // "  " before the characters
constexpr size_t kHexBytes = 16;

static_assert(kAddressChars + kHexCellsChars + kColumnLead + kHexBytes == kHexLineChars);
static_assert(kAddressChars + kCharCellsChars + kColumnLead + kLineChars == kCharLineChars);
static_assert(kCharLineChars + 2 <= kDumpLineSize);
// The last cell's pad byte lands before the character column, inside the buffer.
static_assert(kAddressChars + kHexCellsChars + 1 <= kDumpLineSize);
// The cells by shuffles write 64 bytes, all inside the line, the last ones where the column
// goes.
static_assert(kAddressChars + 64 <= kDumpLineSize);
static_assert(kHexCellsChars + kColumnLead + kHexBytes >= 64);

// The end of the sector's bytes in the buffer. A sector larger than the buffer is shown only
// as far as the buffer holds it, so that no line reads past the buffer.
uint16_t SectorEnd(const RunState& run) {
  uint16_t bytes = run.Geometry.BytesPerSector;
  return bytes < kSectorBufferSize ? bytes : static_cast<uint16_t>(kSectorBufferSize);
}

uint16_t LineInSector(uint16_t page, uint16_t slot) {
  return static_cast<uint16_t>((page - 1) * 16 + slot);
}

// Eight cells " %02X" from bytes at out; the last cell's pad lands at out + 24.
inline void PrintCellGroup(const uint8_t* bytes, char* out) {
#pragma GCC unroll 8
  for (size_t i = 0; i < 8; ++i) std::memcpy(out + 3 * i, kCells.cells[bytes[i]], 4);
}

// " %05X0" with the 16-bit counter: the first of the five digits is always 0.
inline char* PrintAddress(uint16_t address, char* out) {
  out[0] = ' ';
  out[1] = '0';
  std::memcpy(out + 2, kPairs.pairs[address >> 8], 2);
  std::memcpy(out + 4, kPairs.pairs[address & 0xFF], 2);
  out[6] = '0';
  return out + kAddressChars;
}

void FilterText(RunState& run, uint16_t count) {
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
}

// "  ", the count filtered characters and CR LF; a constant count is copied in whole moves.
inline char* PrintColumn(const uint8_t* text, size_t count, char* out) {
  out[0] = ' ';
  out[1] = ' ';
  std::memcpy(out + kColumnLead, text, count);
  out += kColumnLead + count;
  out[0] = '\r';
  out[1] = '\n';
  return out + 2;
}

// True when slot of page lies within the sector, that is when it makes a dump line.
bool SlotHoldsLine(const RunState& run, uint16_t page, uint16_t slot) {
  unsigned line = LineInSector(page, slot);
  return line * run.Settings.CellWidth < static_cast<unsigned>(SectorEnd(run) / 16);
}

#if ZONPEL_SSSE3_CELLS
// The two groups of cells with byte shuffles, where the processor has them (nearly every
// x86-64 one does; the table's loop serves the others): the 32 hex digits of the 16 bytes
// come from one lookup each, then shuffles put them in their columns, between blanks.
// Writes 64 bytes at out, the last 12 of them past the cells, where the column goes next.
__attribute__((target("ssse3"))) void PrintCellsByShuffles(const uint8_t* bytes, char* out) {
  constexpr char Z = -128;  // a lane that the shuffle leaves 0, for a blank
  constexpr char B = ' ';
  const __m128i digits =
      _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
  const __m128i nibble = _mm_set1_epi8(0x0F);
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
  __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(v, nibble));
  __m128i first = _mm_unpacklo_epi8(high, low);   // the digits of bytes 0 to 7
  __m128i second = _mm_unpackhi_epi8(high, low);  // of bytes 8 to 15
  auto* at = reinterpret_cast<__m128i*>(out);
  // Columns 0 to 15, 16 to 31 (digits of both groups), 32 to 47 and 48 to 51.
  __m128i columns[4] = {
      _mm_or_si128(
          _mm_shuffle_epi8(first, _mm_setr_epi8(Z, Z, Z, 0, 1, Z, 2, 3, Z, 4, 5, Z, 6, 7, Z, 8)),
          _mm_setr_epi8(B, B, B, 0, 0, B, 0, 0, B, 0, 0, B, 0, 0, B, 0)),
      _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(first, _mm_setr_epi8(9, Z, 10, 11, Z, 12, 13, Z,
                                                                      14, 15, Z, Z, Z, Z, Z, Z)),
                                _mm_shuffle_epi8(second, _mm_setr_epi8(Z, Z, Z, Z, Z, Z, Z, Z, Z, Z,
                                                                       Z, Z, Z, 0, 1, Z))),
                   _mm_setr_epi8(0, B, 0, 0, B, 0, 0, B, 0, 0, B, B, B, 0, 0, B)),
      _mm_or_si128(_mm_shuffle_epi8(
                       second, _mm_setr_epi8(2, 3, Z, 4, 5, Z, 6, 7, Z, 8, 9, Z, 10, 11, Z, 12)),
                   _mm_setr_epi8(0, 0, B, 0, 0, B, 0, 0, B, 0, 0, B, 0, 0, B, 0)),
      _mm_or_si128(_mm_shuffle_epi8(
                       second, _mm_setr_epi8(13, Z, 14, 15, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z)),
                   _mm_setr_epi8(0, B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)),
  };
  for (int i = 0; i < 4; ++i) _mm_storeu_si128(at + i, columns[i]);
}

const bool kHaveShuffles = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}();
#endif

// The two groups of cells of the 16 bytes at bytes, written at out; returns the position
// after them.
char* PrintCells(const uint8_t* bytes, char* out) {
#if ZONPEL_SSSE3_CELLS
  if (kHaveShuffles) {
    PrintCellsByShuffles(bytes, out);
    return out + kHexCellsChars;
  }
#endif
  out[0] = ' ';
  out[1] = ' ';
  PrintCellGroup(bytes, out + 2);
  out[kGroupChars] = ' ';
  out[kGroupChars + 1] = ' ';
  PrintCellGroup(bytes + 8, out + kGroupChars + 2);
  return out + kHexCellsChars;
}

// The hex layout's two groups of eight cells for the slot, written at out; the line's 16
// bytes go to run.Text. Returns the position after the cells.
char* PrintHexCells(RunState& run, uint16_t page, uint16_t slot, char* out) {
  const uint8_t* bytes = run.Buffer.data() + size_t{LineInSector(page, slot)} * kHexBytes;
  std::memcpy(run.Text.data(), bytes, kHexBytes);
  return PrintCells(bytes, out);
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
  // A whole line is copied in moves of 16 bytes, the size that the filter then loads: a
  // copy of a length known only at run time may be one wide store, and a narrower load from
  // inside it waits for it on some processors.
  if (n == kLineChars) {
    std::memcpy(run.Text.data(), run.Buffer.data() + first, kLineChars);
  } else {
    std::memcpy(run.Text.data(), run.Buffer.data() + first, n);
  }
  count = static_cast<uint16_t>(n);
  out[0] = ' ';
  return out + kCharCellsChars;
}

// Formats the dump line of a slot that holds one at line (room for kDumpLineSize bytes),
// its "\n" already as the CR LF that the text stream makes of it, without writing it
// anywhere; rebuilds run.Text and advances LineAddress. Returns the length.
size_t FormatDumpLine(RunState& run, uint16_t page, uint16_t slot, char* line) {
  char* out = PrintAddress(run.LineAddress, line);
  run.LineAddress = static_cast<uint16_t>(run.LineAddress + run.Settings.CellWidth);
  if (run.Settings.CellWidth == 1) {
    out = PrintHexCells(run, page, slot, out);
    FilterText(run, kHexBytes);
    out = PrintColumn(run.Text.data(), kHexBytes, out);
  } else {
    uint16_t count = 0;
    out = CopyCharCells(run, page, slot, out, count);
    FilterText(run, count);
    out = count == kLineChars ? PrintColumn(run.Text.data(), kLineChars, out)
                              : PrintColumn(run.Text.data(), count, out);
  }
  return static_cast<size_t>(out - line);
}

}  // namespace

void PrintDumpLine(RunState& run, uint16_t page, uint16_t slot) {
  if (!SlotHoldsLine(run, page, slot)) {
    // Page mode keeps every page sixteen lines high on the console.
    if (run.Settings.PageMode == 1) run.Dos.Console().Write("\n", 1);
    return;
  }
  TextStream& output = *run.Settings.DumpOutput;
  output.Commit(FormatDumpLine(run, page, slot, output.Reserve(kDumpLineSize)));
}

void PrintDumpPage(RunState& run, uint16_t page) {
  constexpr uint16_t kSlots = 16;
  if (run.Settings.CellWidth != 1 || !SlotHoldsLine(run, page, kSlots - 1)) {
    for (uint16_t slot = 0; slot < kSlots; ++slot) PrintDumpLine(run, page, slot);
    return;
  }
  // Sixteen whole hex lines: filtered four at a time, formatted one after another straight
  // into the stream's buffer, each just as PrintDumpLine makes it.
  constexpr size_t kLineSize = kHexLineChars + 2;
  TextStream& output = *run.Settings.DumpOutput;
  char* line = output.Reserve(kSlots * kLineSize);
  const uint8_t* bytes = run.Buffer.data() + size_t{LineInSector(page, 0)} * kHexBytes;
  LineText four;
  for (size_t quarter = 0; quarter < 4; ++quarter, bytes += 4 * kHexBytes) {
    FilterFourHexLines(run.Settings.Code, bytes, four);
    for (size_t k = 0; k < 4; ++k) {
      char* out = PrintAddress(run.LineAddress, line);
      run.LineAddress = static_cast<uint16_t>(run.LineAddress + 1);
      out = PrintCells(bytes + k * kHexBytes, out);
      line = PrintColumn(four.data() + k * kHexBytes, kHexBytes, out);
    }
  }
  // run.Text as the page's last line leaves it.
  std::memcpy(run.Text.data(), four.data() + 3 * kHexBytes, kHexBytes);
  run.Text[kHexBytes] = 0;
  output.Commit(kSlots * kLineSize);
}

}  // namespace zonpel
