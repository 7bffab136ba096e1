// The export of one data file that the lookup has opened in slot 1: its
// text file in the data directory (the base name followed by ".TXT") gets
// the header line and then one line per record in the order of key 0,
// every line ended by CR LF, the bytes as they are, through the export
// loop (output/export_loop.h) with the text sink (output/text_sink.h): the
// lines are written under a temporary name and replace an earlier NAME.TXT
// only when the export stands.
//
// Rows 8 and 9 of the screen name the file; what is shown and decided per
// record is export_screen.h's. Esc or Ctrl-C ends this file's export, its
// text file keeping the lines already written; the scan then goes on, and
// every later file is exported completely because QuitAnswer is cleared
// when a file's export starts.
//
// A walk that ends before the end of its range, or whose records break its
// checks (key order, a unique key repeated, more records than the file
// counts), is a failure (walk_failure.h): the lines are dropped, an earlier
// NAME.TXT stays, and the scan goes on.
// Text output is buffered; every write and the final close are checked, and
// a failure (61 disk full, 70 permission denied, ...) is raised as a fatal
// error with its fixed number, the temporary file removed first.
//
// HV_EXPORT_JOBS sets the number of jobs that build the lines: a whole
// number 1 to 64; 1 is a run with no threads. Unset, or anything else (0, a
// negative number, text, more than 64), means the machine's cores, at most
// 8.
#pragma once

#include <cstdint>
#include <string>

#include "apps/hvexport/run.h"

namespace hv {

// How the export of one file went.
struct FileExportResult {
  std::string textPath;
  int64_t linesWritten = 0;  // data lines, the header not counted
  bool aborted = false;      // ended by Esc or Ctrl-C
  int16_t endStatus = 0;     // -1 after the end of the range, else the walk's status
  bool replaced = false;     // the lines became textPath
  // The end of the range came too soon: records missing over a key that
  // leaves none out (walk_failure.h); endStatus is then 9.
  bool endedEarly = false;
  // The walk was stopped because the record after the last line broke its
  // check (engine/walk_check.h): what it was; endStatus is then 2.
  std::string breach;

  // The walk ended before the end of its range, by a record-manager failure.
  bool WalkFailed() const { return !aborted && endStatus != -1; }
};

// The number of jobs for the setting of HV_EXPORT_JOBS on a machine of
// `cores` cores (0: unknown).
int ExportJobs(const std::string& setting, unsigned cores);
// The run's number of jobs: HV_EXPORT_JOBS on this machine.
int ExportJobsOf(Run& run);

// Exports the file open in slot 1 under `baseName`. Leaves run.status -1
// after a complete export or an abort, or the record manager's status when
// the walk ended with a failure.
void ExportOpenFile(Run& run, const std::string& baseName, FileExportResult& result);

}  // namespace hv
