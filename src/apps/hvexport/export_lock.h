// One export at a time per data directory.
//
// Two exports of the same data directory at once would write the same text
// files and the same error report. Before the run writes anything, it takes
// the lock of the lock file HVEXPORT.LCK in the data directory (a kernel
// lock, released when the program ends however it ends, and not passed on
// to the program it hands control to). When another export holds it, the
// run ends at once with exit status 1, having written nothing, and says
// which process holds it: a second export finds the same files being
// written a moment later, so waiting for it would gain nothing.
#pragma once

#include <memory>
#include <string>

#include "apps/hvexport/run.h"

namespace hv {

inline constexpr const char* kExportLockName = "HVEXPORT.LCK";

// Takes the lock for the run's data directory (passthru parameter 6) and
// keeps it in the run; ends the program at once (ImmediateEnd) when another
// export holds it.
void TakeExportLock(Run& run);

// "hvexport: another export of DATA/ is running (process 1234); nothing was
// exported"; without the process when its id is unknown (0).
std::string ExportRunningLine(const std::string& dataDirectory, long holder);

}  // namespace hv
