// A walk that ends on anything but the end of its range: the records after
// the failure are not exported, and the user is told so rather than left
// with a short text file that looks complete.
//
// The record manager's failure is shown as every failed record operation
// is (message 121: the current key, the file, the operation, the status,
// with the status explained), one line is appended to the error report
// with error 251, ErrorContext "reading DATA/NAME.DAT" and the walk's
// status, and the run counts the file as failed, so that its own end gives
// exit status 1. The scan then goes on with the next file.
//
// A damaged page can also make the record manager hand out records out of
// key order, repeat a record or never reach the end, with status 0: every
// record of the walk goes through the walk's check (engine/walk_check.h),
// and the first that breaks it ends the walk with status 2, before its
// line, at any number of jobs (output/export_loop.h).
//
// A damaged page can also make the record manager find the end of the file
// too soon: the walk then reaches what looks like the end of its range with
// records missing. Over a key that leaves no record out (none of its
// segments carries a null flag) every record must have been walked, so
// fewer lines than the file's records means the walk ended early; it is
// reported as a failure at status 9 (end of file). A key that may leave
// records out cannot tell damage from null keys, and its walk counts as
// complete.
#pragma once

#include <cstdint>
#include <string>

#include "apps/hvexport/run.h"

namespace hv {

// Reports the failed walk of the file open in slot `slot`, read from
// `dataPath`, with `status` the walk's status. Throws ReportFailed
// (fatal_report.h) when the error report cannot be written.
void ReportWalkFailure(Run& run, int16_t slot, const std::string& dataPath, int16_t status,
                       int line = __builtin_LINE());

}  // namespace hv
