/*
 * Clears, copies and recolours parts of the screen grid. Clearing goes through the cursor and
 * Fill, while saving, restoring and painting reach the cells directly. Restoring and painting
 * raise the grid's version once per call, even if no cell was on the screen.
 */
#include "screen/primitives.h"

namespace hv {

void ClearToLineEnd(ScreenGrid& grid, int16_t row, int16_t col) {
  // Cells left of column 1 are off the screen: start the blanks at 1.
  const int from = col < 1 ? 1 : col;
  MoveCursor(grid, row, from);
  // Column 78 gives three blanks. Past column 80 the count could turn negative and become huge as
  // a size_t, hence the test.
  if (from <= ScreenGrid::kCols) grid.Fill(' ', static_cast<size_t>(81 - from));
  MoveCursor(grid, row, col);
}

void ClearWorkArea(ScreenGrid& grid, int16_t row, int16_t col) {
  for (int r = 24; r > row; --r) {
    MoveCursor(grid, r, 1);
    grid.Fill(' ', ScreenGrid::kCols);
  }
  ClearToLineEnd(grid, row, col);
}

void SaveScreenArea(const ScreenGrid& grid, int16_t top, int16_t left, int16_t bottom,
                    int16_t right, ScreenBuffer& buffer) {
  buffer.width = static_cast<int16_t>(right >= left ? right - left + 1 : 0);
  buffer.height = static_cast<int16_t>(bottom >= top ? bottom - top + 1 : 0);
  buffer.cells.clear();
  buffer.cells.reserve(static_cast<size_t>(buffer.width) * static_cast<size_t>(buffer.height));
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      // Cells off the screen are stored as default ones, so the row-by-row index stays in step.
      buffer.cells.push_back(ScreenGrid::Inside(r, c) ? grid.At(r, c) : Cell{});
    }
  }
}

void RestoreScreenArea(ScreenGrid& grid, int16_t top, int16_t left, const ScreenBuffer& buffer) {
  size_t k = 0;
  for (int r = 0; r < buffer.height; ++r) {
    // k advances for skipped cells too, or the rest would shift.
    for (int c = 0; c < buffer.width; ++c, ++k) {
      if (k < buffer.cells.size() && ScreenGrid::Inside(top + r, left + c)) {
        grid.At(top + r, left + c) = buffer.cells[k];
      }
    }
  }
  ++grid.version;
}

void PaintAttribute(ScreenGrid& grid, int16_t top, int16_t left, int16_t bottom, int16_t right,
                    uint8_t attribute) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      if (ScreenGrid::Inside(r, c)) grid.At(r, c).attr = attribute;
    }
  }
  ++grid.version;
}

}  // namespace hv
