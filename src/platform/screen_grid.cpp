#include "platform/screen_grid.h"

namespace hv {

uint8_t ScreenGrid::CurrentAttr() const {
  int f = fg;
  uint8_t blink = 0;
  if (f >= 16) {
    blink = 0x80;
    f -= 16;
  }
  return static_cast<uint8_t>(blink | ((bg & 0x07) << 4) | (f & 0x0F));
}

void ScreenGrid::Write(std::string_view text) {
  const uint8_t attr = CurrentAttr();
  for (char c : text) {
    if (cursorRow > kRows) break;
    if (cursorCol > kCols) {
      cursorCol = 1;
      ++cursorRow;
      if (cursorRow > kRows) {
        cursorRow = kRows;
        break;
      }
    }
    if (Inside(cursorRow, cursorCol)) {
      Cell& cell = At(cursorRow, cursorCol);
      cell.ch = static_cast<uint8_t>(c);
      cell.attr = attr;
    }
    ++cursorCol;
  }
  ++version;
}

void ScreenGrid::Clear() {
  const uint8_t attr = CurrentAttr();
  for (auto& row : cells_) row.fill(Cell{' ', attr});
  cursorRow = 1;
  cursorCol = 1;
  ++version;
}

std::string ScreenGrid::RowText(int row) const {
  std::string text;
  text.reserve(kCols);
  for (int c = 1; c <= kCols; ++c) text.push_back(static_cast<char>(At(row, c).ch));
  return text;
}

std::string ScreenGrid::RowAttrs(int row) const {
  static const char* kHex = "0123456789ABCDEF";
  std::string text;
  for (int c = 1; c <= kCols; ++c) {
    text.push_back(kHex[At(row, c).attr >> 4]);
    text.push_back(kHex[At(row, c).attr & 15]);
  }
  return text;
}

std::string ScreenGrid::ToString() const {
  std::string all;
  for (int r = 1; r <= kRows; ++r) all += RowText(r) + "\n";
  return all;
}

}  // namespace hv
