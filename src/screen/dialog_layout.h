// Where the message dialog's window goes, and what its bottom line says and
// which keys close it, once the message is loaded.
#pragma once

#include "screen/dialog_state.h"

namespace hv {

// Return modes 1 to 4 fix the bottom line and exit keys; any other mode
// keeps what "RETURNMESSAGE" and "EXITKEY" set.
void SetReturnMode(DialogState& d);

// Places the window by the placement mode relative to the cursor (row,
// col), then moves it left and up so that its frame ends by column 78 and
// row 24 (the shadow takes the columns and row beyond). A window that would
// start above row 1 or left of column 1 is moved down or right, and LENGTH
// is held within 1 to 22 rows so that the window always fits.
void PlaceWindow(DialogState& d, int cursorRow, int cursorCol);

}  // namespace hv
