// The end of a run that a stop signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT)
// asked for.
//
// The signal only sets a flag (Shell::PendingStopSignal). The export looks
// at it once per record, before the record's line, and between files; the
// key waits give Esc once it is set, so dialogs close. The file being
// exported then ends as a failed one does: its temporary text file is
// removed and an earlier NAME.TXT stays as it was. The stop is recorded as
// error 128 + N in the error report (ErrorContext "SIGTERM while writing
// DATA/HVDETAIL.TXT"), one line on standard error names the signal and the
// file, and the shutdown closes everything and gives the terminal back but
// does not pass control on: the program ends with exit status 128 + N.
#pragma once

#include <exception>

#include "apps/hvexport/run.h"

namespace hv {

class RunStopped : public std::exception {
 public:
  explicit RunStopped(int signal) : signal_(signal) {}
  int signal() const { return signal_; }
  const char* what() const noexcept override { return "stopped by a signal"; }

 private:
  int signal_;
};

// Throws RunStopped when a stop signal has come.
inline void StopIfSignalled(Run& run) {
  if (const int signal = run.env.os.shell.PendingStopSignal(); signal != 0)
    throw RunStopped(signal);
}

// Records the stop by `signal`: the report line and the line for standard
// error (written by the shutdown once the terminal is given back). Never
// throws for a report that cannot be written; says so instead.
void RecordStop(Run& run, int signal, int line = __builtin_LINE());

}  // namespace hv
