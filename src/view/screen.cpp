// The grid of cells and the changes between two of them as terminal sequences.
#include "view/screen.h"

#include <cstring>

#include "text/east_asian_width.h"
#include "text/printable.h"
#include "text/shift_jis.h"
#include "text/utf8.h"

namespace zonpel {

namespace {

// Keeps a grid of cells in the terminal's encoding and turns the difference between two grids into
// terminal sequences. Text and ShiftJis cut their input into characters, which Put writes into
// cells, for Text by way of PutCodePoint. A wide character takes two cells, its bytes in the left
// one and Size 0 in the right one, which RowText and DrawChanges skip. Resize comes before any
// drawing: a new Screen has no cells, and Put then writes nothing.
constexpr uint8_t kPeriod = '.';

// The digits come lowest first and are appended in reverse: 120 is stored as 0, 2, 1. The do loop
// gives 0 its one digit. value must not be negative.
void AppendNumber(std::string& out, int value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) out += digits[--n];
}

// ESC [ row ; column H, both from 1.
void MoveTo(std::string& out, int row, int column) {
  out += "\x1B[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, column + 1);
  out += 'H';
}

}  // namespace

bool Cell::operator==(const Cell& other) const {
  // All four bytes are compared, used or not, so Put zeroes them before it copies a shorter
  // character in.
  return Size == other.Size && Reverse == other.Reverse &&
         std::memcmp(Bytes, other.Bytes, sizeof Bytes) == 0;
}

int CodePointWidth(uint32_t cp, AmbiguousWidth ambiguous) {
  if (cp >= 0x20 && cp < 0x7F) return 1;
  // PutCodePoint takes 0 as the sign to draw kReplacement instead.
  if (!IsPrintableCodePoint(cp)) return 0;
  switch (EastAsianWidthOf(cp)) {
    case EastAsianWidth::Wide:
      return 2;
    case EastAsianWidth::Ambiguous:
      return ambiguous == AmbiguousWidth::Wide ? 2 : 1;
    default:
      return 1;
  }
}

void Screen::Resize(int columns, int rows) {
  // A negative size becomes 0 here, before the casts to size_t would make it a huge count.
  columns_ = columns > 0 ? columns : 0;
  rows_ = rows > 0 ? rows : 0;
  cells_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), Cell{});
}

void Screen::Clear() { cells_.assign(cells_.size(), Cell{}); }

// Size 0 here means that the character starts one column to the left; Size 0 on the right means
// that it starts here. The blanked half keeps its Reverse, so a highlighted stretch gets no gap.
// The cell at column itself is left for Put to overwrite.
void Screen::Unpair(int row, int column) {
  Cell& here = cells_[Index(row, column)];
  if (here.Size == 0 && column > 0) {
    Cell& left = cells_[Index(row, column - 1)];
    uint8_t reverse = left.Reverse;
    left = Cell{};
    left.Reverse = reverse;
  }
  if (column + 1 < columns_ && cells_[Index(row, column + 1)].Size == 0) {
    Cell& right = cells_[Index(row, column + 1)];
    uint8_t reverse = right.Reverse;
    right = Cell{};
    right.Reverse = reverse;
  }
}

int Screen::Put(int row, int column, const uint8_t* bytes, uint8_t size, int width, bool reverse,
                int end) {
  if (end < 0 || end > columns_) end = columns_;
  // Outside the grid nothing is written and column comes back unchanged.
  if (row < 0 || row >= rows_ || column < 0 || column >= end) return column;
  if (width == 2 && column + 1 >= end) {
    // Half a wide character cannot be drawn: the last column stays blank.
    Cell blank;
    blank.Reverse = reverse;
    cells_[Index(row, column)] = blank;
    return end;
  }
  // A wide character that this one covers half of is gone as a whole.
  Unpair(row, column);
  // The second column may hold the left half of another character: one put at 4 over an old one at
  // 5 and 6 has to blank 6.
  if (width == 2) Unpair(row, column + 1);
  Cell& cell = cells_[Index(row, column)];
  std::memset(cell.Bytes, 0, sizeof cell.Bytes);
  std::memcpy(cell.Bytes, bytes, size);
  cell.Size = size;
  cell.Reverse = reverse;
  if (width == 2) {
    Cell& right = cells_[Index(row, column + 1)];
    right = Cell{};
    // Cell{} is a space of Size 1, so these two make it a right half.
    right.Bytes[0] = 0;
    right.Size = 0;
    right.Reverse = reverse;
  }
  return column + width;
}

int Screen::PutCodePoint(int row, int column, uint32_t cp, bool reverse, int end) {
  int width = CodePointWidth(cp, ambiguous_);
  if (width == 0) {
    cp = kReplacement;
    width = 1;
  }
  uint8_t bytes[4];
  uint8_t size;
  if (encoding_ == ScreenEncoding::Utf8) {
    size = static_cast<uint8_t>(EncodeUtf8(cp, bytes));
  } else if (cp < 0x80) {
    bytes[0] = static_cast<uint8_t>(cp);
    size = 1;
  } else {
    // From here the code decides the width, whatever CodePointWidth said: one byte takes one
    // column, a pair two. U+3042, code 0x82A0, becomes the bytes 82 and A0.
    uint16_t code = ShiftJisCodeOf(cp);
    if (code == 0) {
      bytes[0] = '?';
      size = 1;
      width = 1;
    } else if (code < 0x100) {
      bytes[0] = static_cast<uint8_t>(code);
      size = 1;
      width = 1;
    } else {
      bytes[0] = static_cast<uint8_t>(code >> 8);
      bytes[1] = static_cast<uint8_t>(code);
      size = 2;
      width = 2;
    }
  }
  return Put(row, column, bytes, size, width, reverse, end);
}

int Screen::Text(int row, int column, std::string_view utf8, bool reverse, int end) {
  if (end < 0 || end > columns_) end = columns_;
  const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
  size_t left = utf8.size();
  while (left > 0 && column < end) {
    uint32_t cp = kReplacement;
    size_t n = Utf8CharAt(p, left, cp);
    // Taking one byte keeps the loop moving and gives each bad byte its own mark: E3 81 at the end
    // of the text shows two.
    if (n == 0) {
      n = 1;
      cp = kReplacement;
    }
    column = PutCodePoint(row, column, cp, reverse, end);
    p += n;
    left -= n;
  }
  return column;
}

int Screen::ShiftJis(int row, int column, const uint8_t* bytes, size_t size, bool reverse) {
  for (size_t i = 0; i < size && column < columns_; ++i) {
    uint8_t b = bytes[i];
    if (b < 0x80) {
      uint8_t shown = (b < 0x20 || b == 0x7F) ? kPeriod : b;
      column = Put(row, column, &shown, 1, 1, reverse, -1);
      continue;
    }
    // A lead byte at the end, or before a byte that cannot be its trail, stands alone; the byte
    // after it is then read by itself.
    bool pair = IsShiftJisLead(b) && i + 1 < size && IsShiftJisTrail(bytes[i + 1]);
    if (encoding_ == ScreenEncoding::ShiftJis) {
      // The bytes as they are; a lone lead byte would take the next byte written with it.
      if (pair) {
        column = Put(row, column, bytes + i, 2, 2, reverse, -1);
        ++i;
      } else {
        uint8_t shown = IsShiftJisLead(b) || b == 0x80 || b >= 0xFD ? '?' : b;
        column = Put(row, column, &shown, 1, 1, reverse, -1);
      }
      continue;
    }
    uint8_t out[4];
    if (pair) {
      ShownCode shown = ShowPair(b, bytes[i + 1], ambiguous_);
      ++i;
      auto n = static_cast<uint8_t>(EncodeUtf8(shown.CodePoint, out));
      // The space makes up the pair's second column, so what follows stays aligned. At the right
      // edge its Put finds no room and does nothing.
      if (shown.Blank) {
        column = Put(row, column, out, n, 1, reverse, -1);
        uint8_t blank = ' ';
        column = Put(row, column, &blank, 1, 1, reverse, -1);
      } else {
        column = Put(row, column, out, n, 2, reverse, -1);
      }
    } else {
      auto n = static_cast<uint8_t>(EncodeUtf8(ShowSingle(b), out));
      column = Put(row, column, out, n, 1, reverse, -1);
    }
  }
  return column;
}

void Screen::ReverseRow(int row) {
  if (row < 0 || row >= rows_) return;
  for (int c = 0; c < columns_; ++c) cells_[Index(row, c)].Reverse = 1;
}

void Screen::ReverseCells(int row, int column, int count) {
  if (row < 0 || row >= rows_) return;
  // Columns left of the screen are passed over: 5 cells from -2 mark columns 0 to 2.
  for (int c = column; c < column + count && c < columns_; ++c) {
    if (c >= 0) cells_[Index(row, c)].Reverse = 1;
  }
}

std::string Screen::RowText(int row) const {
  std::string text;
  for (int c = 0; c < columns_; ++c) {
    const Cell& cell = At(row, c);
    // The wide character was already added from its left cell.
    if (cell.Size == 0) continue;
    if (encoding_ == ScreenEncoding::Utf8 || cell.Bytes[0] < 0x80) {
      text.append(reinterpret_cast<const char*>(cell.Bytes), cell.Size);
    } else if (cell.Size == 2) {
      AppendUtf8(text, ShiftJisPairCodePoint(cell.Bytes[0], cell.Bytes[1]));
    } else {
      AppendUtf8(text, ShiftJisSingleCodePoint(cell.Bytes[0]));
    }
  }
  return text;
}

// shown has to match what the terminal really displays, because equal cells outside the written
// stretch are not sent again.
void DrawChanges(Screen& shown, const Screen& next, std::string& out) {
  const int columns = next.Columns(), rows = next.Rows();
  if (shown.Columns() != columns || shown.Rows() != rows) {
    // The cleared terminal and the resized shown are now both blank, so the comparison below still
    // holds.
    out += "\x1B[0m\x1B[H\x1B[2J";
    shown.Resize(columns, rows);
  }
  int reverse = -1;  // the terminal's video as last set here; -1: not known
  for (int r = 0; r < rows; ++r) {
    int first = 0;
    while (first < columns && shown.At(r, first) == next.At(r, first)) ++first;
    if (first == columns) continue;
    // A row has one stretch, equal cells inside it included: changes at 3 and 9 rewrite 3 to 9.
    int last = columns - 1;
    while (last > first && shown.At(r, last) == next.At(r, last)) --last;
    // Wide characters are written whole, the new ones and the old ones they cover.
    while (first > 0 && (next.At(r, first).Size == 0 || shown.At(r, first).Size == 0)) --first;
    // When one wide character replaces another at 4 and 5 in the same video, cell 5 is equal in
    // both grids, and only this step takes it in.
    while (last + 1 < columns &&
           (next.At(r, last + 1).Size == 0 || shown.At(r, last + 1).Size == 0)) {
      ++last;
    }
    MoveTo(out, r, first);
    for (int c = first; c <= last; ++c) {
      const Cell& cell = next.At(r, c);
      // Writing the wide character has already moved the cursor past this column.
      if (cell.Size == 0) continue;
      if (cell.Reverse != reverse) {
        out += cell.Reverse ? "\x1B[7m" : "\x1B[0m";
        reverse = cell.Reverse;
      }
      out.append(reinterpret_cast<const char*>(cell.Bytes), cell.Size);
    }
  }
  // Reverse video left on would spill into whatever is written next.
  if (reverse == 1) out += "\x1B[0m";
  shown = next;  // the same size: the cells are copied, nothing is allocated
}

}  // namespace zonpel
