/*
 * Exports the records of the file open in the export slot to a text file and turns the outcome
 * into run state, a result or a raised error. ExportOpenFile labels the screen, has WriteTextFile
 * join cursor, line format, sink and screen in the export loop, and copies what the loop returns.
 * Failures are handled after that copy, output faults before walk failures. The job count comes
 * from the environment and decides whether the sink writes behind.
 */
#include "apps/hvexport/file_export.h"

#include <algorithm>

#include "apps/hvexport/dictionary_lookup.h"
#include "apps/hvexport/dictionary_messages.h"
#include "apps/hvexport/export_screen.h"
#include "apps/hvexport/line_builder.h"
#include "apps/hvexport/walk_failure.h"
#include "environment/codes.h"
#include "output/export_loop.h"
#include "output/text_format.h"
#include "output/text_sink.h"
#include "platform/errors.h"
#include "platform/executor.h"
#include "platform/record_codes.h"
#include "records/key_range.h"
#include "screen/primitives.h"
#include "screen/print_marked.h"

namespace hv {

namespace {

constexpr int kMostJobs = 64;
constexpr unsigned kDefaultMostJobs = 8;

// Both rows are cleared before printing; otherwise ZONES after PROPERTY would leave the letters
// "RTY" behind the new name.
void ShowFileLabels(Run& run, const std::string& baseName) {
  ClearToLineEnd(run.env.grid, 8, 1);
  PrintMarked(run.env, 8, 1,
              markup::kHighlightOn + "Currently Processing:" + markup::kHighlightOff);
  ClearToLineEnd(run.env.grid, 9, 1);
  PrintMarked(
      run.env, 9, 1,
      markup::kHighlightOn + "           File Name:" + markup::kHighlightOff + " " + baseName);
}

// Raises the sink's failure as a fatal error, ErrorContext naming it.
[[noreturn]] void RaiseOutputFault(Run& run, const output::OutputFault& fault,
                                   int line = __builtin_LINE()) {
  // The context must be set before the throw, since the fatal error handler reads it for the
  // dialog and the report. The default argument gives the caller's line, not a line in this
  // function.
  run.env.values.errorContext = fault.context;
  RaiseError(fault.error, line);
}

// The walk's records through the text sink: the loop's result.
output::ExportLoopResult WriteTextFile(Run& run, const std::string& dataPath,
                                       const std::string& textPath) {
  const int16_t slot = kExportSlot;
  const int jobs = ExportJobsOf(run);
  output::TextSinkSetup setup;
  setup.path = textPath;
  // The header has to be complete before setup is moved into the sink below.
  BuildHeaderLine(run.data, slot, setup.header);
  setup.header += "\r\n";
  setup.channel = channel::kExportText;
  // One job is a run without threads: the file then has no write-behind.
  setup.writeBehind = jobs > 1;
  output::TextSink sink(run.env.channels, run.env.os.files, std::move(setup));
  const output::TextLineFormat format(run.data.model, slot, run.env.values.exportSeparator,
                                      run.env.values.sharedBlankZero);
  DictionaryMessages messages(run.screen);
  RangeCursor cursor(run.data, messages, slot);
  ExportScreen screen(run, slot, dataPath);
  output::ExportLoopOptions options;
  options.jobs = jobs;
  return output::ExportRecords(cursor, format, sink, screen, options);
}

}  // namespace

int ExportJobsOf(Run& run) {
  return ExportJobs(run.env.os.shell.GetEnv("HV_EXPORT_JOBS"), platform::HardwareThreads());
}

int ExportJobs(const std::string& setting, unsigned cores) {
  // An unknown core count of 0 becomes 1, and 16 cores give 8.
  const int fallback = static_cast<int>(std::clamp(cores, 1u, kDefaultMostJobs));
  // Two characters at most keep the sum below 100, so it cannot overflow; "008" falls back
  // although its value would be in range.
  if (setting.empty() || setting.size() > 2) return fallback;
  int jobs = 0;
  for (char c : setting) {
    // Signs and spaces are refused here too, so "+4" gives the fallback.
    if (c < '0' || c > '9') return fallback;
    jobs = jobs * 10 + (c - '0');
  }
  // "64" builds 6, then 64, and is accepted; "65" and "00" pass the digit check but fail this
  // range.
  return jobs >= 1 && jobs <= kMostJobs ? jobs : fallback;
}

// The fields of result are filled before a fault is raised, so a caller that catches the error can
// still read them.
void ExportOpenFile(Run& run, const std::string& baseName, FileExportResult& result) {
  result = FileExportResult{};
  run.env.values.quitAnswer.clear();
  ShowFileLabels(run, baseName);

  result.textPath = run.env.pass.DataDirectory() + baseName + ".TXT";
  const std::string dataPath = run.env.pass.DataDirectory() + baseName + ".DAT";
  // Names the text file in progress for as long as the loop runs; an exception out of
  // WriteTextFile leaves it set.
  run.exportingText = result.textPath;
  const output::ExportLoopResult loop = WriteTextFile(run, dataPath, result.textPath);
  run.exportingText.clear();
  if (loop.start.foundNothing()) run.screen.msg.lastStatus = loop.start.managerStatus();
  // The walk's own end: the early end leaves it at the end of its range.
  run.status = loop.endedEarly ? int16_t{-1} : loop.endStatus;
  result.linesWritten = loop.written;
  result.aborted = loop.aborted;
  result.endStatus = loop.endStatus;
  result.endedEarly = loop.endedEarly;
  result.breach = loop.breach;
  result.replaced = loop.committed;
  // An output fault throws, so the walk check below is reached only when the sink had no failure.
  if (!loop.fault.ok()) RaiseOutputFault(run, loop.fault);
  // The lines of a walk that failed part way do not replace an earlier
  // complete text file (the loop has discarded them).
  if (result.WalkFailed()) ReportWalkFailure(run, kExportSlot, dataPath, result.endStatus);
}

}  // namespace hv
