// Drawing the message dialog's window: frame, shadow, title and bottom
// line, then the visible lines and the scroll marks for a scroll position.
#pragma once

#include "environment/run_env.h"
#include "screen/dialog_state.h"
#include "screen/primitives.h"

namespace hv {

// The rows the window and its shadow cover, across the whole screen width:
// a title or bottom line wider than a narrow window reaches past its frame,
// and the screen must still come back exactly.
void SaveUnderWindow(const ScreenGrid& grid, const DialogState& d, ScreenBuffer& buffer);
void RestoreUnderWindow(ScreenGrid& grid, const DialogState& d, const ScreenBuffer& buffer);

// Frame in NormalFg on NormalBg filled with blanks, the shadow (attribute 8
// right of and below the frame), the title centred on the top row and the
// bottom line on the bottom row.
void DrawWindow(RunEnv& run, const DialogState& d);

// Lines first to first + LENGTH - 1 (those that exist) on the text rows,
// each filled to WIDTH columns; on the frame at column right - 1 an arrow
// down on the bottom row when lines follow and an arrow up on the top row
// when lines precede.
void ShowLines(RunEnv& run, const DialogState& d, int first);

}  // namespace hv
