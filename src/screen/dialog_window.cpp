/*
 * Paints the dialog into the screen grid from the coordinates held in DialogState, which must be
 * set beforehand. The caller saves the covered rows, draws the window once, calls ShowLines for
 * each scroll position and finally restores the saved rows.
 */
#include "screen/dialog_window.h"

#include "environment/codes.h"
#include "environment/text_ops.h"
#include "screen/boxes.h"
#include "screen/markup.h"
#include "screen/print_marked.h"

namespace hv {
namespace {

constexpr uint8_t kShadow = 0x08;  // dark grey on black
constexpr char kFrameEdge = '\xCD';
constexpr char kArrowUp = '\x18';
constexpr char kArrowDown = '\x19';

// Column for a text of `length` characters centred between left and right,
// shifted by `shift`.
int16_t CentredIn(const DialogState& d, size_t length, double shift) {
  // The length counts bytes, codes included. A 5-letter title with two highlight codes has 9, so
  // between columns 2 and 76 it gets 2 + 37 - 4.5 = 34.5, rounded to the even 34.
  const double col = d.left + (d.right - d.left) / 2.0 - static_cast<double>(length) / 2.0 + shift;
  return static_cast<int16_t>(RoundHalfEven(col));
}

int16_t I16(int v) { return static_cast<int16_t>(v); }

}  // namespace

void SaveUnderWindow(const ScreenGrid& grid, const DialogState& d, ScreenBuffer& buffer) {
  SaveScreenArea(grid, I16(d.top), 1, I16(d.bottom + 1), ScreenGrid::kCols, buffer);
}

void RestoreUnderWindow(ScreenGrid& grid, const DialogState& d, const ScreenBuffer& buffer) {
  RestoreScreenArea(grid, I16(d.top), 1, buffer);
}

void DrawWindow(RunEnv& run, const DialogState& d) {
  DrawBox(run.grid, I16(d.top), I16(d.left), I16(d.bottom), I16(d.right), run.colours.normalFg,
          run.colours.normalBg, kDefaultFrame, BoxInterior::kFilled);
  // The shadow is offset one row down and two columns right: a frame ending at column 78 shades
  // columns 79 and 80.
  PaintAttribute(run.grid, I16(d.top + 1), I16(d.right + 1), I16(d.bottom), I16(d.right + 2),
                 kShadow);
  PaintAttribute(run.grid, I16(d.bottom + 1), I16(d.left + 2), I16(d.bottom + 1), I16(d.right + 2),
                 kShadow);
  const std::string title = TrimText(Trim::kBoth, d.Line(0));
  if (!title.empty()) {
    // Each highlight code shows as a blank, which sets the title off from the frame line.
    const std::string text = markup::kHighlightOn + title + markup::kHighlightOff;
    PrintMarked(run, I16(d.top), CentredIn(d, text.size(), 0), text);
  }
  if (!TrimText(Trim::kBoth, d.bottomText).empty()) {
    PrintMarked(run, I16(d.bottom), CentredIn(d, d.bottomText.size(), 2), d.bottomText);
  }
}

void ShowLines(RunEnv& run, const DialogState& d, int first) {
  for (int i = 0; i < d.length; ++i) {
    const int index = first + i;
    if (index > d.count) break;
    // A line prepared before a later WIDTH option is held to the window.
    std::string line = d.Line(index);
    // Cut first, then pad by columns rather than bytes: F1 between two highlight codes is 6 bytes
    // but 4 columns. The padding also erases a longer line shown there before.
    line.resize(PrefixForColumns(line, d.width));
    const int shown = DisplayColumns(line);
    if (shown < d.width) line.append(static_cast<size_t>(d.width - shown), ' ');
    PrintMarked(run, I16(d.top + 1 + i), I16(d.left + 2), line);
  }
  const bool more = first + d.length <= d.count;
  // Without an arrow the edge character is written back, so a mark from an earlier position
  // disappears.
  PrintMarked(run, I16(d.bottom), I16(d.right - 1), std::string(1, more ? kArrowDown : kFrameEdge));
  PrintMarked(run, I16(d.top), I16(d.right - 1),
              std::string(1, first == 1 ? kFrameEdge : kArrowUp));
}

}  // namespace hv
