// Colour sets: the six colour roles loaded from the printer driver's codes.
#pragma once

#include <cstdint>

#include "environment/run_env.h"

namespace hv {

// Remembers the current set number as the previous one and n as the current
// one, then loads the roles from DriverCodes 2 (set 1), 4 (set 2) or 5
// (set 3; any other number uses 2) and makes NormalFg on NormalBg current.
// An entry shorter than six bytes leaves roles and colours as they were.
void SelectColourSet(RunEnv& run, int16_t n);

}  // namespace hv
