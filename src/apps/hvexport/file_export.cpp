#include "apps/hvexport/file_export.h"

#include <array>
#include <string_view>

#include "apps/hvexport/dictionary_lookup.h"
#include "apps/hvexport/line_builder.h"
#include "apps/hvexport/pipelined_lines.h"
#include "apps/hvexport/record_progress.h"
#include "apps/hvexport/stop.h"
#include "apps/hvexport/text_output.h"
#include "apps/hvexport/walk_failure.h"
#include "dictionary/record_call.h"
#include "environment/codes.h"
#include "platform/record_codes.h"
#include "records/key_range.h"
#include "screen/primitives.h"
#include "screen/print_marked.h"

namespace hv {

namespace {

void ShowFileLabels(Run& run, const std::string& baseName) {
  ClearToLineEnd(run.grid, 8, 1);
  PrintMarked(run, 8, 1, markup::kHighlightOn + "Currently Processing:" + markup::kHighlightOff);
  ClearToLineEnd(run.grid, 9, 1);
  PrintMarked(
      run, 9, 1,
      markup::kHighlightOn + "           File Name:" + markup::kHighlightOff + " " + baseName);
}

// The header and one line per record of the range, into the open output.
void WriteLines(Run& run, const std::string& baseName, const TextOutput& out,
                FileExportResult& result) {
  const int16_t slot = kExportSlot;
  LineBuilder builder;
  builder.dataPath = run.pass.Get(6) + baseName + ".DAT";
  BuildHeaderLine(run, slot, builder.line);
  builder.line += "\r\n";
  WriteTextOutput(run, out, builder.line);

  std::array<std::string, 3>& keys = run.model.keyTexts.at(slot);
  keys[0].clear();
  keys[1].clear();
  int16_t statStatus = status::kOk;
  const int64_t records = FileStat(run, slot, "RECORDS", statStatus);
  std::string progress;
  ShowRecordProgress(run, 0, records, progress, true);
  const ReadStatus start = StartRange(run, slot, RangeMode::kBegin, keys[0], keys[1]);
  run.status = start.code();
  if (start.foundNothing()) run.msg.lastStatus = start.managerStatus();
  engine::WalkCheck check = WalkCheckOf(run, slot);
  const int jobs = ExportJobsOf(run);
  if (jobs > 1 && run.status == status::kOk &&
      WritePipelinedLines(run, out, builder, records, progress, check, result, jobs)) {
    ShowRecordProgress(run, result.linesWritten, records, progress, true);
    return;
  }
  // The plain loop: one record after the other, on this thread.
  const bool lookForKeys = !run.os.keys.LooksFindNothing();
  if (run.status == status::kOk) AdmitCurrent(run, slot, check, result.breach);
  while (run.status == status::kOk) {
    StopIfSignalled(run);
    if (lookForKeys && AbortKeyPressed(run)) {
      run.values.quitAnswer = "Y";
      result.aborted = true;
      run.status = -1;
      break;
    }
    ShowCurrentValue(run, slot);

    builder.record = result.linesWritten + 1;
    BuildDataLine(run, slot, builder);
    builder.line += "\r\n";
    WriteTextOutput(run, out, builder.line);
    ++result.linesWritten;
    ShowRecordProgress(run, result.linesWritten, records, progress);

    const ReadStatus next = NextInRange(run, slot, keys[0]);
    run.status = next.code();
    if (run.status != status::kOk) break;
    if (next.rangeDone()) {
      run.status = -1;
      break;
    }
    AdmitCurrent(run, slot, check, result.breach);
    if (run.status == status::kOk && run.values.quitAnswer == "Y") run.status = -1;
  }
  result.endStatus = run.status;
  ShowRecordProgress(run, result.linesWritten, records, progress, true);
}

}  // namespace

void ExportOpenFile(Run& run, const std::string& baseName, FileExportResult& result) {
  result = FileExportResult{};
  run.values.quitAnswer.clear();
  ShowFileLabels(run, baseName);

  // A text file of an earlier export was closed (and checked) when that
  // export ended.
  result.textPath = run.pass.Get(6) + baseName + ".TXT";
  TextOutput out;
  OpenTextOutput(run, result.textPath, out);
  run.exportingText = result.textPath;
  try {
    WriteLines(run, baseName, out, result);
  } catch (...) {
    DiscardTextOutput(run, out);
    throw;
  }
  run.exportingText.clear();
  if (!result.aborted && result.endStatus == -1 &&
      WalkEndedEarly(run, kExportSlot, result.linesWritten)) {
    result.endedEarly = true;
    result.endStatus = status::kEndOfFile;
  }
  if (result.WalkFailed()) {
    // The lines of a walk that failed part way do not replace an earlier
    // complete text file.
    DiscardTextOutput(run, out);
    ReportWalkFailure(run, kExportSlot, run.pass.Get(6) + baseName + ".DAT", result.endStatus);
    return;
  }
  try {
    CommitTextOutput(run, out);
  } catch (...) {
    DiscardTextOutput(run, out);
    throw;
  }
  result.replaced = true;
}

}  // namespace hv
