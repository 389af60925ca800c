// The view's screen as a grid of cells, and the bytes that bring a terminal from what it
// shows to what it is to show: only the cells that changed, with the few sequences that
// every terminal and the Windows console take (cursor position, reverse video).
//
//   A: 0021 / 0B3F  file /DOCS/README.TXT, cluster 3                      -1 Shift_JIS
//    000200   00 01 02 03 04 05 06 07   08 09 0A 0B 0C 0D 0E 0F  ................
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/columns.h"

namespace zonpel {

// How the terminal takes characters: UTF-8, or Shift_JIS bytes as they are.
enum class ScreenEncoding : uint8_t { Utf8, ShiftJis };

// One cell: the bytes of its character in the terminal's encoding, or none where a wide
// character on the left takes it too.
struct Cell {
  uint8_t Bytes[4] = {' ', 0, 0, 0};
  uint8_t Size = 1;  // 0: the right half of a wide character
  uint8_t Reverse = 0;
  bool operator==(const Cell& other) const;
};

class Screen {
 public:
  Screen(ScreenEncoding encoding, AmbiguousWidth ambiguous)
      : encoding_(encoding), ambiguous_(ambiguous) {}

  // Makes the screen columns by rows of blanks.
  void Resize(int columns, int rows);
  // Every cell blank.
  void Clear();
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }
  ScreenEncoding Encoding() const { return encoding_; }

  // Writes text (UTF-8) from column on in row, cut at the right edge; returns the column
  // after it. A byte that is no UTF-8, a control or format character, a combining mark or a
  // character of unknown width shows as U+FFFD (as "?" in Shift_JIS).
  // end (when not -1) is the column where the text is cut instead.
  int Text(int row, int column, std::string_view utf8, bool reverse = false, int end = -1);
  // Writes Shift_JIS text (a dump line's bytes) from column on, each code as the console
  // shows it: a pair two columns (a narrow character and a blank, or "〓" for none), a byte
  // one; a control byte as "."; returns the column after it.
  int ShiftJis(int row, int column, const uint8_t* bytes, size_t size, bool reverse = false);
  // Reverse video over the whole of row, blanks included.
  void ReverseRow(int row);
  // Reverse video over count cells of row from column on (a wide character's two halves
  // alike).
  void ReverseCells(int row, int column, int count);
  // The row's characters as UTF-8 (tests and the README's picture); trailing blanks kept.
  std::string RowText(int row) const;

 private:
  size_t Index(int row, int column) const {
    return static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
  }
  // Puts a character of width 1 or 2; returns the next column.
  int Put(int row, int column, const uint8_t* bytes, uint8_t size, int width, bool reverse,
          int end);
  int PutCodePoint(int row, int column, uint32_t cp, bool reverse, int end);
  // Blanks the other half of a wide character that the cell at column is half of.
  void Unpair(int row, int column);

  ScreenEncoding encoding_;
  AmbiguousWidth ambiguous_;
  int columns_ = 0, rows_ = 0;
  std::vector<Cell> cells_;
};

// Appends to out the bytes that turn the terminal from shown to next, and makes shown
// next. When their sizes differ the terminal is cleared first. Each changed stretch of a
// row is written from its first to its last changed cell, wide characters whole.
void DrawChanges(Screen& shown, const Screen& next, std::string& out);

// The display width of a code point on a screen of this ambiguous width: 1 or 2, 0 for one
// that is never shown as it is (controls, format characters, combining marks).
int CodePointWidth(uint32_t cp, AmbiguousWidth ambiguous);

}  // namespace zonpel
