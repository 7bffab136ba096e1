// The error report: one line appended per fatal error to the report file
// (run.values.errorLogName in the directory of passthru parameter
// run.values.errorLogParam, the data directory), for whoever looks after the
// suite. The program only ever appends to it and never reads it.
//
// A line holds thirteen fields, each between double quotes (quotes inside
// are not escaped), separated by single commas, ended by CR LF: passthru
// parameters 4, 0 and 1, SiteName, the date "mm-dd-yyyy", the time
// "hh:mm:ss", ProgramTitle, VersionText, the error number and the error line
// (decimal, a leading blank when not negative), ErrorContext, an empty
// field, and the status of the last dictionary, open or record operation.
#pragma once

#include <cstdint>
#include <string>

#include "environment/run_env.h"
#include "platform/clock.h"

namespace hv {

std::string ErrorReportLine(const RunEnv& run, const DateTime& now, int errorNumber, int errorLine,
                            int16_t status);

// The report file's path. A directory parameter missing from the passthru
// list counts as empty (the current directory).
std::string ErrorReportPath(const RunEnv& run);

// Appends the line to the report file, creating it when missing. Returns 0,
// or the fixed error number of the failed open, write or close.
int AppendErrorReport(RunEnv& run, const std::string& line);

// A short English name of a fixed error number ("disk full"), for the plain
// messages printed when even the report cannot be written.
std::string ErrorName(int errorNumber);

}  // namespace hv
