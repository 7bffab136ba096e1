// Waiting for a key, and the one-line quit-or-continue prompt.
//
// Every wait presents the grid first (forced), so the user sees what the
// program drew before it asks. F9 in a wait opens the output device
// selection through run.selectOutputDevice (nothing while that is unset) and
// the wait goes on.
#pragma once

#include <cstdint>
#include <string>

#include "screen/screen_run.h"

namespace hv {

// How long one look at the keyboard may wait, so that time-outs are noticed.
inline constexpr int kKeySliceMs = 50;

// Shows the cursor, waits for a key (F9 handled as above), hides the cursor
// and returns the key: one character, or character 0 and the scan code.
std::string WaitKey(ScreenRun& run);

// Prints "Press <ESC> to quit or Any Other Key to continue " at (row, col),
// waits for a key, clears the line from (row, col); answer "Y" for Esc,
// "N" for any other key.
void AskQuitOrContinue(ScreenRun& run, int16_t row, int16_t col, std::string& answer);

}  // namespace hv
