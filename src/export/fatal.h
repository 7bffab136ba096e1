// The fatal error handler: every failure that nothing else handles ends
// here, is reported, and the run then goes on to the shutdown.
#pragma once

#include "export/run.h"
#include "platform/errors.h"

namespace hv {

// Reports the failure and marks the run as ended by a fatal error.
void HandleFatalError(Run& run, const FatalError& error);

}  // namespace hv
