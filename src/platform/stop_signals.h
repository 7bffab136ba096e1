// The process's signals, which are the process's own and not any object's:
// the stop signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) caught from the
// program's first instruction on, SIGPIPE and SIGXFSZ ignored while it runs,
// and everything given back as the process received it before control
// passes to the next program or the process ends.
//
// A caught stop signal only sets a flag; the run looks at it at record
// boundaries. The last look is made with the stop signals held (blocked):
// one that comes after it stays pending instead of setting a flag nobody
// reads, and it is acted on by its default action as soon as the signals
// are given back, before the next program could start. So a stop signal is
// never lost: it either stops the run (exit status 128 + N with its line and
// report) or, in the few instructions between the last look and the end,
// ends the process as if no handler had been there.
#pragma once

namespace hv {

// Notes the dispositions and the signal mask the process was started with,
// then catches the stop signals (one the caller ignores stays ignored, as
// under nohup) and ignores SIGPIPE and SIGXFSZ, so that a closed pipe or a
// file-size limit makes a write fail. Made of async-signal-safe calls only,
// so that it can run before the libraries' own start-up code; a second call
// does nothing.
void CatchStopSignalsFromStart();

// The first stop signal that came, or 0. While the stop signals are held, a
// signal that came since is pending rather than caught: it is taken from the
// pending set (and no longer pending), and kept as the first if none was.
int CaughtStopSignal();

// Blocks the stop signals in the calling thread, before the last look.
void HoldStopSignals();

// After the last look: the stop signals, SIGPIPE, SIGXFSZ and any other
// signal ignored since the start get the disposition they were received
// with (default, unless the caller ignored them), and the signal mask is the
// one received. A stop signal pending from the hold acts now.
void HandSignalsBack();

// After a hand-over that failed: the stop signals held and caught again,
// SIGPIPE and SIGXFSZ ignored again, so that the rest of the end is watched
// as the run was.
void CatchStopSignalsAgain();

}  // namespace hv
