// The standard four-row screen heading, and the screen flags with which
// callers prepare the screen before they print a status text.
#pragma once

#include <cstdint>
#include <string>

#include "environment/run_env.h"

namespace hv {

// Clears the screen and draws the heading box over rows 1 to 4: passthru
// parameter 4 highlighted on the top frame line; parameters 7, 0 and 1 on
// row 2 (left, centred, right-aligned); VersionText, ProgramTitle and
// SiteName on row 3 likewise.
void DrawScreenHeader(RunEnv& run);

// Evaluates a string of "0"/"1" flags (padded with "0" to four): 1 draws
// the heading, 2 clears the work area at (row, col), 3 clears the line from
// (row, col), 4 sounds the speaker; in that order.
void ApplyScreenFlags(RunEnv& run, const std::string& flags, int16_t row, int16_t col);

}  // namespace hv
