// The shutdown every way of ending the run goes through: files closed, the
// hand-over values handed back, the home directory made current, and
// control passed to the next program.
#pragma once

#include "export/run.h"

namespace hv {

// Passes control to HandOver returnDir + returnProgram (replacing this
// process) and so never returns, unless that fails: then the screen is reset
// to white on black and cleared, and the exit status is returned: 0, or 1
// when a fatal error was reported or a file was not exported completely.
// A run stopped by signal N (stop.h) does not pass control on: it resets the
// screen, writes its closing lines and returns 128 + N.
int Shutdown(Run& run);

}  // namespace hv
