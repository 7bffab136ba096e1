// The fatal error handler: every failure that nothing else handles ends
// here, is reported, and the run then goes on to the shutdown.
//
// A device waiting for the user (25, 27) is answered inside the output that
// failed (device_prompt.h), where a retry can re-run it; one that reaches
// this handler had no output left to re-run and is reported like any other
// failure. Everything else gets the general error (fatal_report.h): the
// dialog below 250, every file closed, the error report line appended. A
// failure that has not set ErrorContext (one of the standard library's,
// say) gets "exporting DATA/METERS.DAT" when a data file was being exported,
// so that the dialog, the report line and the headless line name it; 250
// keeps its empty ErrorContext.
#pragma once

#include "apps/hvexport/run.h"
#include "platform/errors.h"

namespace hv {

// Reports the failure and marks the run as ended by a fatal error. Throws
// ReportFailed (fatal_report.h) when the error report cannot be written.
void HandleFatalError(Run& run, const FatalError& error);

}  // namespace hv
