/*
 * Settles the dialog's bottom line, exit keys and window frame in the DialogState. PlaceWindow
 * first limits the length, then picks a corner by the track mode, and last shifts the window into
 * 78 columns and 24 rows.
 */
#include "screen/dialog_layout.h"

#include <algorithm>

#include "environment/codes.h"

namespace hv {

void SetReturnMode(DialogState& d) {
  const std::string escEnter = key::kEsc + key::kEnter;
  switch (d.returnMode) {
    case 1:
      d.bottomText = keyname::kQuit + " to continue";
      d.exitKeys = key::kEsc;
      break;
    case 2:
      d.bottomText = keyname::kQuit + " to quit / " + keyname::kContinue + " to continue";
      d.exitKeys = escEnter;
      break;
    case 3:
      d.bottomText =
          "\xCD\xCD" + markup::kHighlightOn + "Press any key to continue" + markup::kHighlightOff;
      d.exitKeys = escEnter;
      break;
    case 4:
      d.bottomText.clear();
      d.exitKeys = escEnter;
      break;
    default:
      break;
  }
}

void PlaceWindow(DialogState& d, int cursorRow, int cursorCol) {
  // Must come first, as every row computed below uses the length.
  d.length = std::clamp(d.length, 1, 22);
  const int w = d.width;
  const int l = d.length;
  switch (d.trackMode) {
    case 0:
      d.top = 1, d.left = 1;
      break;
    case 1:
      d.top = cursorRow + 1, d.left = 1;
      break;
    case 2:
      d.top = cursorRow + 1, d.left = cursorCol + 1;
      break;
    case 3:
      d.top = 23 - l, d.left = 1;
      break;
    case 4:
      d.top = cursorRow - l - 3, d.left = cursorCol + 1;
      break;
    default:
      break;  // BEGROW and BEGCOL as set
  }
  // With left 50 and width 40 the frame would end at 94, so left becomes 34 and right 78.
  if (d.left + w + 4 > 78) d.left = std::max(1, 78 - w - 4);
  d.left = std::max(1, d.left);
  d.bottom = d.top + l + 1;
  d.right = std::min(d.left + w + 4, 78);
  if (d.bottom > 24) {
    d.bottom = 24;
    d.top = d.bottom - l - 1;
  }
  // Moving down cannot pass row 24 again: the longest window, 22 lines, then ends at 1 + 22 + 1 =
  // 24.
  if (d.top < 1) {
    d.top = 1;
    d.bottom = d.top + l + 1;
  }
}

}  // namespace hv
