// The grid operations every screen of the program draws with: clearing a
// line or the work area, saving and restoring rectangles, painting
// attributes. Rows 1 to 25 and columns 1 to 80; cells outside the screen are
// skipped. The text helpers TrimText and PadText and the colour sets that go
// with these operations are declared in the run environment and included
// here, so that this header gives the whole toolkit below the dialog.
#pragma once

#include <cstdint>
#include <vector>

#include "environment/colour_sets.h"
#include "environment/text_ops.h"
#include "platform/screen_grid.h"

namespace hv {

// Moves the cursor; the position may lie outside the screen (printing there
// writes nothing).
inline void MoveCursor(ScreenGrid& grid, int row, int col) {
  grid.cursorRow = row;
  grid.cursorCol = col;
}

inline void SetColours(ScreenGrid& grid, int fg, int bg) {
  grid.fg = fg;
  grid.bg = bg;
}

// Blanks the row from the column through column 80 in the current colours;
// the cursor ends at (row, col).
void ClearToLineEnd(ScreenGrid& grid, int16_t row, int16_t col);

// Blanks rows 24 up to row + 1 completely, then the row from the column.
// Row 25 is never touched; the cursor ends at (row, col).
void ClearWorkArea(ScreenGrid& grid, int16_t row, int16_t col);

// A saved rectangle: its size and, row by row, the cells.
struct ScreenBuffer {
  int16_t width = 0;
  int16_t height = 0;
  std::vector<Cell> cells;
};

// Copies the rectangle into the buffer, and back with the buffer's top-left
// cell at (top, left). Neither moves the cursor or changes the colours.
void SaveScreenArea(const ScreenGrid& grid, int16_t top, int16_t left, int16_t bottom,
                    int16_t right, ScreenBuffer& buffer);
void RestoreScreenArea(ScreenGrid& grid, int16_t top, int16_t left, const ScreenBuffer& buffer);

// Sets the attribute of every cell of the rectangle; characters unchanged.
void PaintAttribute(ScreenGrid& grid, int16_t top, int16_t left, int16_t bottom, int16_t right,
                    uint8_t attribute);

}  // namespace hv
