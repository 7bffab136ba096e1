// The shutdown every way of ending the run goes through: files closed, the
// hand-over values handed back, the home directory made current, and
// control passed to the next program.
#pragma once

#include "apps/hvexport/run.h"

namespace hv {

// Passes control to HandOver returnDir + returnProgram (replacing this
// process) and so never returns, unless that fails: then the screen is reset
// to white on black and cleared, and the exit status is returned: 0, or 1
// when a fatal error was reported or a file was not exported completely.
// A run stopped by signal N (stop.h) does not pass control on: it resets the
// screen, writes its closing lines and returns 128 + N. That holds for a
// signal up to the last look just before the hand-over or the end, made with
// the stop signals held; one after it acts by its default action once the
// signals are given back (stop_signals.h), before the next program runs.
int Shutdown(Run& run);

}  // namespace hv
