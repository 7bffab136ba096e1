// The program-information message: what the field editor shows on its
// Ctrl-V key, with the stamp of the running program's file.
#pragma once

#include <cstdint>
#include <string>

#include "screen/screen_run.h"

namespace hv {

// Shows message 130, program information: title, version, passthru
// parameter 1, site name, and the stamp of the running program's file. The
// file is the program path followed by ".EXE", or the program path itself
// when that names a file (programs have no extension here). The colour set
// and flag go to ShowMessage unchanged.
void ShowProgramInfo(ScreenRun& run, const std::string& programPath, int16_t colourSet,
                     const std::string& flag);

}  // namespace hv
