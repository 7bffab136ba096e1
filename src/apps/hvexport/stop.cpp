/*
 * Turns a stop signal into the run's stopped state, a line in the error report and a closing line
 * for the shutdown.
 */
#include "apps/hvexport/stop.h"

#include "apps/hvexport/error_report.h"

namespace hv {

void RecordStop(Run& run, int signal, int line) {
  // The first signal wins: a later call adds no second report line and leaves the exit status
  // alone.
  if (run.stoppedBy != 0) return;
  run.stoppedBy = signal;
  const std::string name = SignalName(signal);
  std::string message = "hvexport: stopped by " + name;
  run.env.values.errorContext = name;
  if (!run.exportingText.empty()) {
    message +=
        " while writing " + run.exportingText + "; " + run.exportingText + " is left as it was";
    run.env.values.errorContext += " while writing " + run.exportingText;
  }
  // For SIGTERM, signal 15, this is 128 + 15 = 143.
  const int number = err::kStoppedBySignal + signal;
  const int failed = AppendErrorReport(
      run.env, ErrorReportLine(run.env, run.env.os.clock.Now(), number, line, run.status));
  if (failed != 0) {
    message += "; the error report " + ErrorReportPath(run.env) + " gave error " +
               std::to_string(failed) + " (" + ErrorName(failed) + ")";
  } else {
    message += "; recorded in " + ErrorReportPath(run.env);
  }
  run.closingLines.push_back(message);
}

}  // namespace hv
