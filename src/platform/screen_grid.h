// The 80x25 text screen as a plain grid of cells.
//
// Every drawing operation of the program writes here; a Presenter shows the
// grid on a terminal (or nowhere, in headless runs and tests). A cell holds a
// code page 437 character and an attribute byte: background * 16 + foreground,
// with the high bit for blink. Rows and columns are 1-based as everywhere in
// the program. Tests read rows back with RowText and RowAttrs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hv {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class ScreenGrid {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  ScreenGrid() { Clear(); }

  Cell& At(int row, int col) { return cells_[row - 1][col - 1]; }
  const Cell& At(int row, int col) const { return cells_[row - 1][col - 1]; }
  static bool Inside(int row, int col) {
    return row >= 1 && row <= kRows && col >= 1 && col <= kCols;
  }

  // Writes text at the cursor in the current colours and moves the cursor
  // past it; characters beyond column 80 wrap to the next row as on a PC
  // screen, and nothing is written past row 25 (the cursor stays there).
  // Characters that fall left of column 1 or above row 1 are clipped: the
  // cursor moves on, nothing is written.
  void Write(std::string_view text);
  // Writes `count` copies of the character as Write would write them.
  void Fill(char ch, size_t count);
  // Fills every cell with a blank in the current colours; cursor to (1, 1).
  void Clear();
  // The attribute byte the current colours give.
  uint8_t CurrentAttr() const;

  // Row contents for tests: the 80 characters, and the attribute bytes as
  // two hex digits each.
  std::string RowText(int row) const;
  std::string RowAttrs(int row) const;
  // All 25 rows, each ended by a line feed.
  std::string ToString() const;

  // Cursor and colour state.
  int cursorRow = 1;
  int cursorCol = 1;
  bool cursorVisible = false;
  int cursorStart = 6;  // scan lines of the cursor shape
  int cursorEnd = 7;
  int fg = 7;  // current foreground, 16 and above blinks
  int bg = 0;  // current background
  int border = 0;
  // Counts every change, so a presenter can tell whether to redraw.
  uint64_t version = 0;

 private:
  // Write and Fill: the run of `count` characters, taken from `text` or,
  // when it is null, all `fill`; clipped once per row, not per cell.
  void PutRun(const char* text, char fill, size_t count);

  std::array<std::array<Cell, kCols>, kRows> cells_;
};

}  // namespace hv
