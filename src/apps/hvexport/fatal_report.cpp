#include "apps/hvexport/fatal_report.h"

#include "apps/hvexport/error_report.h"
#include "environment/text_ops.h"
#include "screen/message_dialog.h"

namespace hv {

namespace {

void ShowGeneralError(Run& run, const FatalError& error) {
  MessageArgs& args = run.screen.msg.args;
  args = {};
  args[0] = "General Error Message";
  args[1] = "An unrecoverable error has occured!";
  args[2] = "Record the following information....";
  args[3] = "   Error Number: " + NumberText(error.number());
  args[4] = "     Error Line: " + NumberText(error.line());
  args[5] = run.env.values.errorContext;
  int16_t number = 126;
  std::string reply;
  ShowMessage(run.screen, number, reply, 1, "");
}

// ", writing DATA/HVDETAIL.TXT" when the failure names what was being done.
std::string Doing(const Run& run, const std::string& doing) {
  const std::string& what =
      run.env.values.errorContext.empty() ? doing : run.env.values.errorContext;
  return what.empty() ? std::string() : ", " + what;
}

}  // namespace

void ThrowReportFailed(const Run& run, int number, int line, int failed, const std::string& doing) {
  throw ReportFailed("hvexport: error " + std::to_string(number) + " at line " +
                     std::to_string(line) + Doing(run, doing) +
                     " could not be recorded: the error report " + ErrorReportPath(run.env) +
                     " gave error " + std::to_string(failed) + " (" + ErrorName(failed) + ")");
}

void ReportFatalError(Run& run, const FatalError& error) {
  if (error.number() < err::kDataFileOpen) ShowGeneralError(run, error);
  // The text file keeps what was written; a close that fails again (a full
  // disk) changes nothing more.
  run.env.channels.CloseAll();
  const std::string line =
      ErrorReportLine(run.env, run.env.os.clock.Now(), error.number(), error.line(), run.status);
  const int failed = AppendErrorReport(run.env, line);
  if (failed != 0) ThrowReportFailed(run, error.number(), error.line(), failed, error.doing());
  // Without a screen the dialog may have shown nothing (no message file
  // yet, or 250): say what ended the run, on which file, and where it was
  // recorded.
  if (run.env.os.headless) {
    run.env.os.diagnostics.WriteLine("hvexport: error " + std::to_string(error.number()) + " (" +
                                     ErrorName(error.number()) + ") at line " +
                                     std::to_string(error.line()) + Doing(run, error.doing()) +
                                     ", recorded in " + ErrorReportPath(run.env));
  }
}

}  // namespace hv
