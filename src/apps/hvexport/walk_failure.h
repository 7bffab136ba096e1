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
// line, at any number of workers.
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
#include "engine/walk_check.h"

namespace hv {

// The check of a walk of the file open in slot `slot` by its key
// (engine/walk_check.h), from the file's statistics.
engine::WalkCheck WalkCheckOf(Run& run, int16_t slot);

// Takes the record the walk has just made current in slot `slot` through
// `check`. A breach ends the walk as a failed get would, with status 2
// (the record stays current, its key the one message 121 shows), and
// `breach` says what it was.
void AdmitCurrent(Run& run, int16_t slot, engine::WalkCheck& check, std::string& breach);

// Reports the failed walk of the file open in slot `slot`, read from
// `dataPath`, with `status` the walk's status. Throws ReportFailed
// (fatal_report.h) when the error report cannot be written.
// Whether a walk of the file in slot `slot` that reached the end of its
// range with `linesWritten` lines ended early: its key leaves no record out
// and the file holds more records. False when the stat cannot tell.
bool WalkEndedEarly(Run& run, int16_t slot, int64_t linesWritten);

void ReportWalkFailure(Run& run, int16_t slot, const std::string& dataPath, int16_t status,
                       int line = __builtin_LINE());

}  // namespace hv
