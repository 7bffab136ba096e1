// The report both conversions give for a number they cannot handle in the
// type of a letter: message 108 with the letter and the routine's name.
#pragma once

#include <string_view>

#include "screen/screen_run.h"

namespace hv {

void ReportUnknownType(ScreenRun& run, std::string_view typeLetter, const char* routine);

}  // namespace hv
