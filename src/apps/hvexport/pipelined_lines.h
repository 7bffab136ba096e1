// The data lines of one file written with the help of worker threads.
//
// A walker thread reads the range in batches of raw records, a few batches
// ahead, and hands each batch to the line workers (batch_walker.h,
// line_workers.h); the main thread takes the built batches back in record
// order and does, record by record, what the plain loop of file_export.cpp
// does: the stop-signal check, the key poll (Esc or Ctrl-C end the file
// before this record's line), the record's value on row 8, the messages of
// its numbers (message 126, shown in the same order with the same texts),
// the write and the progress. A lock wait the walk meets is shown by the
// main thread where the plain loop would have waited. What the read-ahead
// found at the walk's end (the range done, or a record-manager failure)
// counts only once every record before it is written, so the lines, the
// status and the text file are those of the plain loop. When the file ends
// early (Esc, Ctrl-C, the user's "Y" to quitting, a stop signal, a fatal
// error), the walker is stopped first, then the slot's walk state (the
// record buffer, key buffer, current and resume addresses, last operation,
// the walk's low key) and the value tables are put back as the plain loop
// leaves them; only the record manager's own cursor stays where the
// read-ahead left it (nothing reads it before the file is closed).
//
// HV_EXPORT_JOBS sets the number of workers: a whole number 1 to 64; 1 is
// the plain loop, with no threads. Unset, or anything else (0, a negative
// number, text, more than 64), means the machine's cores, at most 8.
#pragma once

#include <cstdint>
#include <string>

#include "apps/hvexport/file_export.h"
#include "apps/hvexport/line_builder.h"
#include "apps/hvexport/run.h"
#include "apps/hvexport/text_output.h"
#include "engine/walk_check.h"

namespace hv {

// The number of workers for the setting of HV_EXPORT_JOBS on a machine of
// `cores` cores (0: unknown).
int ExportJobs(const std::string& setting, unsigned cores);
// The run's number of jobs: HV_EXPORT_JOBS on this machine.
int ExportJobsOf(Run& run);

// The look after a record: Esc or Ctrl-C typed (a look made only when the
// key source says it could find a key).
bool AbortKeyPressed(Run& run);

// Row 8 from column 25: the current record's character value slot 0.
void ShowCurrentValue(Run& run, int16_t slot);
void ShowValue(Run& run, const std::string& value);

// The lines of the range that StartRange has begun (its first record
// current), with `jobs` workers (2 or more); linesWritten, aborted and
// endStatus of `result` and run.status as the plain loop leaves them.
// False, with nothing done, when no worker thread can be started.
// Every record goes through `check` (engine/walk_check.h), as in the plain
// loop; result.breach says what ended the walk at a breach.
bool WritePipelinedLines(Run& run, const TextOutput& out, LineBuilder& builder, int64_t records,
                         std::string& progress, engine::WalkCheck& check, FileExportResult& result,
                         int jobs);

}  // namespace hv
