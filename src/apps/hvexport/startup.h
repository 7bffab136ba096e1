// The export program's run from start to end: the start-up steps in their
// order, the scan of the data directory, and the shutdown.
#pragma once

#include "apps/hvexport/run.h"
#include "apps/hvexport/scan.h"

namespace hv {

// Runs the whole program on `run` and gives the exit status for when the
// shutdown could not pass control on (0 normal run, 1 after a fatal error).
// An unusable passthru or driver file ends the run at once by ImmediateEnd.
// `exportFile` is the export of one known file (the scan's hook).
int RunExport(Run& run, const DataFileExport& exportFile);
int RunExport(Run& run);

// Start-up steps 2 to 10: driver and colours, title and version, model
// tables, passthru file, message arguments, device and program path,
// library initialisation, message file and separator, the first screen.
void StartUp(Run& run);

}  // namespace hv
