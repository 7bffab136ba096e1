// Printing a text at a position, obeying the markup codes in it.
//
// Every text the program shows goes through PrintMarked. Its six toggles
// (highlight, bold, blink, emphasis, accent, accent background) start off
// on every call, but the colours a call leaves behind stay current, so a
// text that opens a highlight and does not close it leaves the highlight
// colours for whatever is printed next.
#pragma once

#include <cstdint>
#include <string>

#include "environment/run_env.h"

namespace hv {

// Prints text at (row, col) in the current colours, acting on each code:
// highlight prints a blank on either toggle, clear work area and clear to
// line end act at (row, col) and printing goes on from there. The cursor
// ends after the last character printed.
void PrintMarked(RunEnv& run, int16_t row, int16_t col, const std::string& text);

}  // namespace hv
