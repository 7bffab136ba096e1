// The export's first screen: the four-row heading and the line that tells
// the user to wait.
#pragma once

#include "apps/hvexport/run.h"

namespace hv {

void ShowStartScreen(Run& run);

}  // namespace hv
