// hvtool and the stop signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT): each one
// ends the command at a record boundary instead of killing it in the middle
// of a write.
//
// The signals only set a flag (platform/stop_signals.h). Every long loop of
// a command (the records of an export, a load, a conversion, the demo's
// files) looks at it now and then, and a command it stops ends as a failed
// one does: its partial outputs are removed and the files it was to replace
// stay as they were. The command then writes one line naming the signal and
// which outputs were complete and which were not, and hvtool ends with exit
// status 128 + N.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hv::tool {

// From hvtool's start: the stop signals set the flag. A closed pipe still
// ends hvtool as it ends any filter.
void CatchToolStopSignals();

// The stop signal that came, or 0.
int StopSignal();

// The same, looked at once every 64 counts of `n` only (a record loop's
// count), so that the look costs nothing per record.
inline int StopSignalAt(int64_t n) { return (n & 63) == 0 ? StopSignal() : 0; }

// "hvtool: export: stopped by SIGINT; complete: out/A.CSV; not complete:
// out/B.CSV" (a list that is empty is left out).
std::string StoppedLine(const std::string& command, int signal,
                        const std::vector<std::string>& complete,
                        const std::vector<std::string>& incomplete);

// The exit status after a stop by `signal`.
inline int StoppedExitStatus(int signal) { return 128 + signal; }

}  // namespace hv::tool
