#include "apps/hvexport/pipelined_lines.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "apps/hvexport/batch_walker.h"
#include "apps/hvexport/dictionary_lookup.h"
#include "apps/hvexport/line_workers.h"
#include "apps/hvexport/record_progress.h"
#include "apps/hvexport/stop.h"
#include "environment/codes.h"
#include "platform/doorbell.h"
#include "platform/record_codes.h"
#include "records/field_decoding.h"
#include "records/key_range.h"
#include "screen/primitives.h"
#include "screen/print_marked.h"

namespace hv {

namespace {

constexpr int kMostJobs = 64;
constexpr unsigned kDefaultMostJobs = 8;

// Room for a line of the slot's fields, so that a batch's lines rarely grow
// their buffer: every column as wide as its field or its picture.
size_t LineSizeGuess(const Model& model, int16_t slot) {
  size_t size = 2;
  const int16_t last = std::min(model.fileDefs.at(slot).lastField, model.fieldDefs.bound());
  for (int16_t f = 0; f <= last; ++f) {
    const FieldDef& field = model.fieldDefs.at(slot, f);
    size += std::max<size_t>(field.length < 0 ? 0 : static_cast<size_t>(field.length),
                             field.picture.size()) +
            1;
  }
  return size;
}

// The record of a batch that a plain loop would have current.
struct Current {
  const WalkBatch* batch = nullptr;
  int index = 0;
  bool first = true;  // the record StartRange made current
};

// What a plain loop leaves in the slot when it stops on `at`: the walk's
// state as the get of that record left it, and the record decoded.
class WalkState {
 public:
  WalkState(Run& run, int16_t slot)
      : run_(run), slot_(slot), firstKeyText_(run.model.keyTexts.at(slot)[0]) {}

  void Restore(const Current& at) {
    if (at.batch == nullptr) return;
    Model& m = run_.model;
    FileDef& file = m.fileDefs.at(slot_);
    const WalkStep& step = at.batch->steps[static_cast<size_t>(at.index)];
    file.currentPos = step.position;
    file.resumePos = step.resumePos;
    file.lastOperation = step.lastOperation;
    const std::string_view record = at.batch->Record(at.index);
    const std::string_view key = at.batch->Key(at.index);
    m.recordBuffers.at(slot_).assign(record);
    m.keyBuffers.at(slot_).assign(key);
    std::string& keyText = m.keyTexts.at(slot_)[0];
    if (at.first)
      keyText = firstKeyText_;
    else
      keyText.assign(key);
    UnpackFields(m, slot_, record);
  }

 private:
  Run& run_;
  int16_t slot_;
  std::string firstKeyText_;
};

}  // namespace

int ExportJobsOf(Run& run) {
  return ExportJobs(run.os.shell.GetEnv("HV_EXPORT_JOBS"), std::thread::hardware_concurrency());
}

int ExportJobs(const std::string& setting, unsigned cores) {
  const int fallback = static_cast<int>(std::clamp(cores, 1u, kDefaultMostJobs));
  if (setting.empty() || setting.size() > 2) return fallback;
  int jobs = 0;
  for (char c : setting) {
    if (c < '0' || c > '9') return fallback;
    jobs = jobs * 10 + (c - '0');
  }
  return jobs >= 1 && jobs <= kMostJobs ? jobs : fallback;
}

bool AbortKeyPressed(Run& run) {
  if (!run.os.keys.LookDue()) return false;
  const std::string key = run.os.keys.ReadKey(0);
  return key == key::kEsc || key == key::kCtrlC;
}

void ShowCurrentValue(Run& run, int16_t slot) { ShowValue(run, run.model.charValues.at(slot, 0)); }

void ShowValue(Run& run, const std::string& value) {
  ClearToLineEnd(run.grid, 8, 25);
  PrintMarked(run, 8, 25, value);
  run.os.presenter.Present(run.grid, false);
}

bool WritePipelinedLines(Run& run, const TextOutput& out, LineBuilder& builder, int64_t records,
                         std::string& progress, engine::WalkCheck& check, FileExportResult& result,
                         int jobs) {
  const int16_t slot = kExportSlot;
  const size_t lineSize = LineSizeGuess(run.model, slot);
  const bool firstCharValue =
      run.model.charValues.row(slot) != nullptr && run.model.charValues.bound() >= 0;
  const size_t valueSize = firstCharValue ? run.model.charValues.row(slot)->size() : 0;
  WalkState state(run, slot);
  // Declared before the workers and the walker, which use them until they
  // are joined.
  Doorbell built;
  // As many batches as the workers' queue holds: two a worker, so that each
  // has the next batch waiting while the walker fills one and the main
  // thread writes another.
  const size_t depth = 2 * static_cast<size_t>(jobs) + 2;
  std::vector<WalkBatch> batches(depth);
  // The workers copy the value tables as StartRange left them: every value
  // no record of this file holds is in them already.
  LineWorkers workers(jobs, run.model, slot, run.values.exportSeparator, run.values.sharedBlankZero,
                      built);
  if (workers.running() == 0) return false;
  // From here until walker.Stop() the walker alone touches the slot's walk
  // state and the record manager. One batch is kept back from the
  // read-ahead: the one taken last, which holds the record the plain loop
  // would have current until the next batch's first record is taken.
  BatchWalker walker(run, slot, batches.data(), depth, workers, built, lineSize, valueSize, check);
  if (!walker.started()) return false;

  // Row 8 is drawn for a record only when the presenter would show it (never
  // headless), and for the last record it would have shown when the file's
  // export ends or a message is shown: the grid is then as the plain loop
  // leaves it, and every frame shows the record of its moment.
  std::string rowValue;
  Current drawn;
  bool drawPending = false;
  const auto drawRow8 = [&] {
    if (!drawPending) return;
    drawPending = false;
    rowValue.assign(drawn.batch->Value(drawn.index));
    ShowValue(run, rowValue);
  };
  Current at;
  // Without a keyboard the look after each record finds nothing: left out.
  const bool lookForKeys = !run.os.keys.LooksFindNothing();
  // The lines taken since the last write, written in one piece before
  // anything is shown and before the file's export ends: the file gets the
  // same bytes as with a write a line.
  const WalkBatch* unwritten = nullptr;
  size_t unwrittenStart = 0, unwrittenEnd = 0;
  const auto writeTaken = [&] {
    if (unwritten == nullptr || unwrittenEnd == unwrittenStart) return;
    const size_t start = unwrittenStart;
    unwrittenStart = unwrittenEnd;
    WriteTextOutput(run, out,
                    std::string_view(unwritten->lines).substr(start, unwrittenEnd - start));
  };
  // Ends the file's walk on `at`, leaving the slot as the plain loop does.
  const auto endOnCurrent = [&] {
    walker.Stop();
    writeTaken();
    drawRow8();
    state.Restore(at);
    run.status = -1;
    result.endStatus = run.status;
  };
  try {
    for (uint64_t round = 0;; ++round) {
      const WalkBatch& batch = walker.Take(round);
      unwritten = &batch;
      unwrittenStart = unwrittenEnd = 0;
      for (int i = 0; i < batch.count; ++i) {
        const bool first = at.batch == nullptr;
        at = Current{&batch, i, first};
        if (!first && run.values.quitAnswer == "Y") {
          // The plain loop reads this record before it sees the answer.
          endOnCurrent();
          return true;
        }
        StopIfSignalled(run);
        if (lookForKeys && AbortKeyPressed(run)) {
          run.values.quitAnswer = "Y";
          result.aborted = true;
          endOnCurrent();
          return true;
        }
        // The run's value tables are decoded only where the file's export
        // ends (WalkState); row 8 shows what they would hold.
        if (firstCharValue && batch.valueEnds.size() > static_cast<size_t>(i)) {
          drawn = at;
          drawPending = true;
          if (run.os.presenter.Due()) drawRow8();
        } else {
          ShowCurrentValue(run, slot);  // raises, as the table has no such entry
        }

        const size_t ui = static_cast<size_t>(i);
        const size_t lineStart = i == 0 ? 0 : batch.lineEnds[ui - 1];
        const size_t eventStart = i == 0 ? 0 : batch.eventEnds[ui - 1];
        builder.record = result.linesWritten + 1;
        if (i == batch.built) {
          // This record's line raised: what was shown before it is shown,
          // then the failure goes on as the plain loop's would.
          const std::span<const LineEvent> events(batch.events.data() + eventStart,
                                                  batch.events.size() - eventStart);
          writeTaken();
          drawRow8();
          ShowLineEvents(run, slot, builder.dataPath, builder.record, events,
                         std::string_view(batch.lines).substr(lineStart));
          std::rethrow_exception(batch.failure);
        }
        const std::string_view line =
            std::string_view(batch.lines).substr(lineStart, batch.lineEnds[ui] - lineStart);
        if (batch.eventEnds[ui] != eventStart) {
          const std::span<const LineEvent> events(batch.events.data() + eventStart,
                                                  batch.eventEnds[ui] - eventStart);
          writeTaken();
          drawRow8();
          ShowLineEvents(run, slot, builder.dataPath, builder.record, events, line);
        }
        unwrittenEnd = batch.lineEnds[ui];
        ++result.linesWritten;
        ShowRecordProgress(run, result.linesWritten, records, progress);
      }
      writeTaken();
      if (batch.walkFailure) std::rethrow_exception(batch.walkFailure);
      if (batch.walkEnded) {
        // Every record before the walk's end is written: the end counts now.
        walker.Stop();
        drawRow8();
        if (batch.breach != engine::WalkCheck::Breach::kNone) {
          // The walker left the slot on the record that broke the check.
          UnpackFields(run.model, slot, run.model.recordBuffers.at(slot));
          result.breach = check.Describe(batch.breach);
        } else if (at.batch != nullptr) {
          UnpackFields(run.model, slot, at.batch->Record(at.index));
        }
        run.status = batch.endStatus == status::kOk ? int16_t{-1} : batch.endStatus;
        result.endStatus = run.status;
        return true;
      }
    }
  } catch (...) {
    walker.Stop();
    drawRow8();
    state.Restore(at);
    throw;
  }
}

}  // namespace hv
