// Framed boxes.
//
// A frame set is nine characters: top-left corner, top edge, top-right
// corner, left edge, fill, right edge, bottom-left corner, bottom edge,
// bottom-right corner.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen_grid.h"

namespace hv {

// Double horizontal lines, single vertical lines, blank fill.
inline const std::string kDefaultFrame = "\xD5\xCD\xB8\xB3 \xB3\xD4\xCD\xBE";

// Draws a box from (top, left) to (bottom, right) in fg on bg, which stay
// current. A frame text shorter than nine characters means the default set.
// An invisible pair (fg equal to bg) is changed to 7 on 0, in the caller's
// variables too. The interior is filled with the frame's fill character or
// left as it was. The cursor ends at (top + 1, left + 1).
enum class BoxInterior { kKept, kFilled };
void DrawBox(ScreenGrid& grid, int16_t top, int16_t left, int16_t bottom, int16_t right,
             int16_t& fg, int16_t& bg, const std::string& frame, BoxInterior interior);

}  // namespace hv
