// The general error of the fatal error handler: what happens to a failure
// that nothing handled and that is not a device waiting for the user.
//
// Below 250 the general error dialog (message 126) shows six lines: "General
// Error Message", "An unrecoverable error has occured!", "Record the
// following information....", the error number, the error line and
// ErrorContext. From 250 up nothing is shown (the open that raised 250 has
// shown its own message). Then every open file is closed, the text file of
// the export and the data file included, and the error report line is
// appended. A headless run also names the error on standard error, with
// the operation and the file it failed on. The caller goes on with the
// shutdown.
#pragma once

#include <stdexcept>
#include <string>

#include "apps/hvexport/run.h"
#include "platform/errors.h"

namespace hv {

// The report could not be written: the program ends at once with a plain
// message (what()), without the shutdown.
class ReportFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The general error for `error`, with run.status as the report's status.
// Throws ReportFailed when the report line cannot be appended.
void ReportFatalError(Run& run, const FatalError& error);

// Throws the ReportFailed of error `number` raised at `line`, whose report
// gave the error `failed`; names ErrorContext, or else `doing`.
[[noreturn]] void ThrowReportFailed(const Run& run, int number, int line, int failed,
                                    const std::string& doing = {});

}  // namespace hv
