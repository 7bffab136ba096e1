/*
 * Builds the heading by clearing the grid, drawing the box and then printing the texts over it.
 * The flag handler can run that first and then do smaller clears at a given position.
 */
#include "screen/screen_header.h"

#include "environment/codes.h"
#include "screen/boxes.h"
#include "screen/primitives.h"
#include "screen/print_marked.h"

namespace hv {
namespace {

// Column at which a text of `length` characters is centred on the screen.
int16_t Centred(size_t length) {
  // Halves round to even: length 5 gives 2.5, so 2 and column 38, while length 7 gives 3.5, so 4
  // and column 36.
  return static_cast<int16_t>(40 - RoundHalfEven(static_cast<double>(length) / 2.0));
}

// Column at which a text ends in column 78.
int16_t RightAligned(size_t length) { return static_cast<int16_t>(79 - static_cast<int>(length)); }

}  // namespace

void DrawScreenHeader(RunEnv& run) {
  run.grid.Clear();
  DrawBox(run.grid, 1, 1, 4, 80, run.colours.normalFg, run.colours.normalBg, kDefaultFrame,
          BoxInterior::kFilled);

  const std::string& heading = run.pass.HeadingTitle();
  // The 2 counts the blanks that the highlight codes print around the heading.
  PrintMarked(run, 1, static_cast<int16_t>(40 - static_cast<int>((heading.size() + 2) / 2)),
              markup::kHighlightOn + heading + markup::kHighlightOff);

  const std::string& left = run.pass.HeadingLeft();
  const std::string& centre = run.pass.HeadingCentre();
  const std::string& right = run.pass.HeadingRight();
  PrintMarked(run, 2, 3, left);
  PrintMarked(run, 2, Centred(centre.size()), centre);
  PrintMarked(run, 2, RightAligned(right.size()), right);

  const RunValues& v = run.values;
  PrintMarked(run, 3, 3, v.versionText);
  PrintMarked(run, 3, Centred(v.programTitle.size()), v.programTitle);
  PrintMarked(run, 3, RightAligned(v.siteName.size()), v.siteName);
}

void ApplyScreenFlags(RunEnv& run, const std::string& flags, int16_t row, int16_t col) {
  std::string f = flags;
  // Padding makes all four indexes below valid for short strings: "01" becomes "0100".
  PadText(Pad::kZerosAfter, f, 4);
  // Must come first, as it clears the whole screen.
  if (f[0] == '1') DrawScreenHeader(run);
  if (f[1] == '1') ClearWorkArea(run.grid, row, col);
  if (f[2] == '1') ClearToLineEnd(run.grid, row, col);
  if (f[3] == '1') run.os.speaker.Beep();
}

}  // namespace hv
