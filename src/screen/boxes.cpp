/*
 * Draws a framed box on the screen grid, top and bottom edges first and then the rows between. The
 * colours are set before anything is written, and the cursor gets its final place after all the
 * writing.
 */
#include "screen/boxes.h"

#include "screen/primitives.h"

namespace hv {
namespace {

// One edge: a corner, `inner` copies of the edge character, a corner.
void Edge(ScreenGrid& grid, int row, int col, char first, char middle, char last, int inner) {
  MoveCursor(grid, row, col);
  std::string line(1, first);
  if (inner > 0) line.append(static_cast<size_t>(inner), middle);
  line.push_back(last);
  grid.Write(line);
}

}  // namespace

void DrawBox(ScreenGrid& grid, int16_t top, int16_t left, int16_t bottom, int16_t right,
             int16_t& fg, int16_t& bg, const std::string& frame, BoxInterior interior) {
  const std::string f = frame.size() < 9 ? kDefaultFrame : frame.substr(0, 9);
  if (fg == bg) {
    fg = 7;
    bg = 0;
  }
  SetColours(grid, fg, bg);
  // Columns 2 and 10 leave 7 between the corners; adjacent columns leave 0, and Edge then writes
  // only the corners.
  const int inner = right - left - 1;
  Edge(grid, top, left, f[0], f[1], f[2], inner);
  Edge(grid, bottom, left, f[6], f[7], f[8], inner);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    if (interior == BoxInterior::kFilled) {
      Edge(grid, row, left, f[3], f[4], f[5], inner);
    } else {
      // Two separate writes leave the cells between the sides untouched.
      MoveCursor(grid, row, left);
      grid.Write(std::string_view(&f[3], 1));
      MoveCursor(grid, row, right);
      grid.Write(std::string_view(&f[5], 1));
    }
  }
  MoveCursor(grid, top + 1, left + 1);
}

}  // namespace hv
