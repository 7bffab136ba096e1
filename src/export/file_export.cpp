#include "export/file_export.h"

#include <array>
#include <string_view>

#include "dictionary/record_call.h"
#include "environment/codes.h"
#include "export/dictionary_lookup.h"
#include "export/line_builder.h"
#include "export/record_progress.h"
#include "platform/ascii.h"
#include "platform/record_codes.h"
#include "records/key_range.h"
#include "screen/primitives.h"
#include "screen/print_marked.h"

namespace hv {

namespace {

constexpr int kText = channel::kExportText;

// Writes to the text file; a failure ends the run with its number.
void WriteText(Run& run, std::string_view bytes) {
  const int failed = run.channels.Write(kText, bytes);
  if (failed != 0) RaiseError(failed);
}

void ShowFileLabels(Run& run, const std::string& baseName) {
  ClearToLineEnd(run.grid, 8, 1);
  PrintMarked(run, 8, 1, markup::kHighlightOn + "Currently Processing:" + markup::kHighlightOff);
  ClearToLineEnd(run.grid, 9, 1);
  PrintMarked(
      run, 9, 1,
      markup::kHighlightOn + "           File Name:" + markup::kHighlightOff + " " + baseName);
}

bool IsAbortKey(const std::string& key) { return key == key::kEsc || key == key::kCtrlC; }

bool SaysExit(const std::string& flag) { return EqualNoCase(flag, "EXIT"); }

}  // namespace

void ExportOpenFile(Run& run, const std::string& baseName, FileExportResult& result) {
  const int16_t slot = kExportSlot;
  result = FileExportResult{};
  run.values.quitAnswer.clear();
  ShowFileLabels(run, baseName);

  result.textPath = run.pass.Get(6) + baseName + ".TXT";
  // A text file of an earlier export was closed (and checked) when that
  // export ended.
  const int opened = run.channels.Open(kText, result.textPath, ChannelMode::kOutput);
  if (opened != 0) RaiseError(opened);

  LineBuilder builder;
  builder.dataPath = run.pass.Get(6) + baseName + ".DAT";
  BuildHeaderLine(run, slot, builder.line);
  builder.line += "\r\n";
  WriteText(run, builder.line);

  std::array<std::string, 3>& keys = run.model.keyTexts.at(slot);
  keys[0].clear();
  keys[1].clear();
  int16_t statStatus = status::kOk;
  const int64_t records = FileStat(run, slot, "RECORDS", statStatus);
  std::string progress;
  ShowRecordProgress(run, 0, records, progress, true);
  StartRange(run, run.status, slot, RangeMode::kBegin, keys[0], keys[1], 0);
  std::string flag;
  while (run.status == status::kOk) {
    if (IsAbortKey(run.os.keys.ReadKey(0))) {
      run.values.quitAnswer = "Y";
      result.aborted = true;
      run.status = -1;
      break;
    }
    ClearToLineEnd(run.grid, 8, 25);
    PrintMarked(run, 8, 25, run.model.charValues.at(slot, 0));
    run.os.presenter.Present(run.grid, false);

    builder.record = result.linesWritten + 1;
    BuildDataLine(run, slot, builder);
    builder.line += "\r\n";
    WriteText(run, builder.line);
    ++result.linesWritten;
    ShowRecordProgress(run, result.linesWritten, records, progress);

    NextInRange(run, run.status, slot, keys[0], flag);
    if (run.status == status::kOk && (SaysExit(flag) || run.values.quitAnswer == "Y"))
      run.status = -1;
  }
  result.endStatus = run.status;
  ShowRecordProgress(run, result.linesWritten, records, progress, true);

  const int closed = run.channels.Close(kText);
  if (closed != 0) RaiseError(closed);
}

}  // namespace hv
