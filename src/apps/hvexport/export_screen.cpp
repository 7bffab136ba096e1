/*
 * Keeps row 8 in step with the export loop and tells the loop whether to go on. Seen stores a view
 * of the record's value and draws it at once if the presenter is due; otherwise it stays pending
 * until Events or Finishing draws it, or a later record replaces it. BatchDone copies a pending
 * view, because the text behind it goes away with the batch.
 */
#include "apps/hvexport/export_screen.h"

#include <utility>

#include "apps/hvexport/line_builder.h"
#include "apps/hvexport/record_progress.h"
#include "apps/hvexport/stop.h"
#include "environment/codes.h"
#include "screen/primitives.h"
#include "screen/print_marked.h"

namespace hv {

bool AbortKeyPressed(Run& run) {
  if (!run.env.os.keys.LookDue()) return false;
  const std::string key = run.env.os.keys.ReadKey(0);
  return key == key::kEsc || key == key::kCtrlC;
}

void ShowCurrentValue(Run& run, int16_t slot) {
  ShowValue(run, run.data.model.charValues.at(slot, 0));
}

void ShowValue(Run& run, const std::string& value) {
  // Cleared first, or a shorter value would leave the tail of a longer one: RATES over PROPERTY
  // would read RATESRTY.
  ClearToLineEnd(run.env.grid, 8, 25);
  PrintMarked(run.env, 8, 25, value);
  run.env.os.presenter.Present(run.env.grid, false);
}

ExportScreen::ExportScreen(Run& run, int16_t slot, std::string dataPath)
    : run_(run),
      slot_(slot),
      dataPath_(std::move(dataPath)),
      lookForKeys_(!run.env.os.keys.LooksFindNothing()),
      firstCharValue_(run.data.model.charValues.row(slot) != nullptr &&
                      run.data.model.charValues.bound() >= 0) {}

output::Verdict ExportScreen::BeforeRecord(int64_t number) {
  // A walk of one record at a time reads this record before it sees the
  // answer.
  if (number > 1 && run_.env.values.quitAnswer == "Y") return output::Verdict::kEnd;
  StopIfSignalled(run_);
  if (lookForKeys_ && AbortKeyPressed(run_)) {
    // The answer stays in the run's values, so a loop that asks about one more record gets kEnd
    // without another look at the keyboard.
    run_.env.values.quitAnswer = "Y";
    return output::Verdict::kAbort;
  }
  return output::Verdict::kWrite;
}

void ExportScreen::Seen(int64_t /*number*/, std::string_view caption) {
  if (!firstCharValue_) return ShowCurrentValue(run_, slot_);  // raises: no such entry
  pending_ = caption;
  drawPending_ = true;
  if (run_.env.os.presenter.Due()) DrawRow8();
}

void ExportScreen::Events(int64_t number, std::span<const output::RecordEvent> events,
                          std::string_view piece) {
  DrawRow8();
  ShowLineEvents(run_.data, run_.screen, slot_, dataPath_, number, events, piece);
}

void ExportScreen::Progress(int64_t done, int64_t total, bool whole) {
  ShowRecordProgress(run_, done, total, progress_, whole);
}

void ExportScreen::BatchDone() {
  // The value row 8 is to show outlives its batch.
  if (!drawPending_) return;
  // A value pending over two batches is copied from kept_ into itself, which assign allows.
  kept_.assign(pending_);
  pending_ = kept_;
}

void ExportScreen::DrawRow8() {
  if (!drawPending_) return;
  drawPending_ = false;
  rowValue_.assign(pending_);
  ShowValue(run_, rowValue_);
}

}  // namespace hv
