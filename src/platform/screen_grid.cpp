/*
 * Turns strings and fills into coloured cells at a cursor that may stand outside the screen. Write
 * and Fill both go through PutRun, which works row by row and moves the cursor on, so consecutive
 * calls continue one another. Colours are read once per call, so a change of fg or bg affects only
 * later calls.
 */
#include "platform/screen_grid.h"

#include <algorithm>

namespace hv {

uint8_t ScreenGrid::CurrentAttr() const {
  int f = fg;
  uint8_t blink = 0;
  // Foreground 23 on background 0 gives 0x80 | 0x00 | 0x07 = 0x87.
  if (f >= 16) {
    blink = 0x80;
    f -= 16;
  }
  return static_cast<uint8_t>(blink | ((bg & 0x07) << 4) | (f & 0x0F));
}

void ScreenGrid::Write(std::string_view text) { PutRun(text.data(), ' ', text.size()); }

void ScreenGrid::Fill(char ch, size_t count) { PutRun(nullptr, ch, count); }

void ScreenGrid::PutRun(const char* text, char fill, size_t count) {
  const Cell cell{static_cast<uint8_t>(fill), CurrentAttr()};
  size_t done = 0;
  while (done < count && cursorRow <= kRows) {
    // The wrap waits for a further character: a run that ends in column 80 leaves the cursor at
    // column 81 of the same row.
    if (cursorCol > kCols) {
      cursorCol = 1;
      ++cursorRow;
      if (cursorRow > kRows) {
        cursorRow = kRows;
        break;
      }
    }
    // The part of the run that reaches to column 80 of this row; the cursor
    // may stand far left of the screen, hence the wide arithmetic.
    const int64_t room = int64_t{kCols} - cursorCol + 1;
    const int64_t take = std::min(static_cast<int64_t>(count - done), room);
    // At column -1, "ABCD" has take 4 and skip 2: C and D land in columns 1 and 2, and the cursor
    // ends at 3.
    const int64_t skip = cursorCol < 1 ? std::min(take, int64_t{1} - cursorCol) : 0;
    if (cursorRow >= 1 && skip < take) {
      Cell* out =
          &cells_[static_cast<size_t>(cursorRow - 1)][static_cast<size_t>(cursorCol + skip - 1)];
      const size_t n = static_cast<size_t>(take - skip);
      if (text == nullptr) {
        std::fill_n(out, n, cell);
      } else {
        const char* in = text + done + static_cast<size_t>(skip);
        for (size_t i = 0; i < n; ++i) out[i] = Cell{static_cast<uint8_t>(in[i]), cell.attr};
      }
    }
    cursorCol = static_cast<int>(cursorCol + take);
    done += static_cast<size_t>(take);
  }
  // Goes up once per call, even when the run was empty or wholly clipped.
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
