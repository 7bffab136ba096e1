#include "output/export_loop.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "output/batch_fill.h"
#include "output/record_batch.h"
#include "platform/executor.h"

namespace hv::output {

namespace {

// The records of the batches, taken in record order on the loop's thread:
// the observer's calls and the sink's writes.
class RecordTaker : public BatchConsumer {
 public:
  RecordTaker(RecordSink& sink, ExportObserver& observer, engine::WalkCheck& check,
              ExportLoopResult& result, int64_t total)
      : sink_(sink), observer_(observer), check_(check), result_(result), total_(total) {}

  bool Consume(const RecordBatch& batch) override;
  // Once the walk is over: the cursor where the loop leaves it, with the
  // values of its record decoded.
  void Settle(RangeCursor& cursor) const;

 private:
  bool TakeRecords(const RecordBatch& batch);
  bool Take(const RecordBatch& batch, int i);
  // Keeps the record the loop is on beyond its batch, which goes once the
  // next is taken.
  void Hold();
  // Writes the pieces taken since the last write; false on a fault.
  bool WriteTaken();
  bool EndWalk(const RecordBatch& batch);

  RecordSink& sink_;
  ExportObserver& observer_;
  engine::WalkCheck& check_;
  ExportLoopResult& result_;
  int64_t total_;
  const RecordBatch* at_ = nullptr;  // the record the loop is on
  int atIndex_ = 0;
  bool held_ = false;  // ... or, once its batch is done, its copy
  std::string heldRecord_;
  std::string heldKey_;
  WalkStep heldStep_;
  bool done_ = false;  // the loop needs no more records
  // Where the cursor is left: on the record the loop is on (a verdict, a
  // fault, anything raised), where the walk ended (its values those of the
  // last record taken), or on the record that broke the check.
  enum class Ending : uint8_t { kOnRecord, kWalkEnd, kBreach };
  Ending ending_ = Ending::kOnRecord;
  const RecordBatch* unwritten_ = nullptr;
  size_t unwrittenStart_ = 0;
  size_t unwrittenEnd_ = 0;
  int64_t unwrittenRecords_ = 0;
};

bool RecordTaker::Consume(const RecordBatch& batch) {
  if (done_) return false;
  // Until the batch is taken whole, the loop is done: also when anything
  // raises on the way.
  done_ = true;
  const bool more = TakeRecords(batch);
  if (!more) return false;
  Hold();
  observer_.BatchDone();
  done_ = false;
  return true;
}

bool RecordTaker::TakeRecords(const RecordBatch& batch) {
  unwritten_ = &batch;
  unwrittenStart_ = unwrittenEnd_ = batch.PieceStart(batch.skip);
  unwrittenRecords_ = 0;
  for (int i = batch.skip; i < batch.count; ++i)
    if (!Take(batch, i)) return false;
  if (!WriteTaken()) return false;
  if (batch.walkFailure) std::rethrow_exception(batch.walkFailure);
  if (batch.walkEnded) return EndWalk(batch);
  return true;
}

void RecordTaker::Hold() {
  if (at_ == nullptr) return;
  heldRecord_.assign(at_->Record(atIndex_));
  heldKey_.assign(at_->Key(atIndex_));
  heldStep_ = at_->steps[static_cast<size_t>(atIndex_)];
  held_ = true;
  at_ = nullptr;
}

bool RecordTaker::Take(const RecordBatch& batch, int i) {
  const int64_t number = result_.written + 1;
  at_ = &batch;
  atIndex_ = i;
  held_ = false;
  const Verdict verdict = observer_.BeforeRecord(number);
  if (verdict != Verdict::kWrite) {
    result_.aborted = verdict == Verdict::kAbort;
    result_.ended = verdict == Verdict::kEnd;
    result_.endStatus = -1;
    WriteTaken();
    return false;
  }
  observer_.Seen(number, batch.Caption(i));
  const size_t eventStart = batch.EventStart(i);
  if (i == batch.built) {
    // The record's encoder raised: what it made before is told, then the
    // failure goes on.
    if (!WriteTaken()) return false;
    const std::span<const RecordEvent> events(batch.events.data() + eventStart,
                                              batch.events.size() - eventStart);
    observer_.Events(number, events, std::string_view(batch.pieces).substr(batch.PieceStart(i)));
    std::rethrow_exception(batch.failure);
  }
  const size_t eventEnd = batch.eventEnds[static_cast<size_t>(i)];
  if (eventEnd != eventStart) {
    if (!WriteTaken()) return false;
    observer_.Events(
        number,
        std::span<const RecordEvent>(batch.events.data() + eventStart, eventEnd - eventStart),
        batch.Piece(i));
  }
  unwrittenEnd_ = batch.pieceEnds[static_cast<size_t>(i)];
  ++unwrittenRecords_;
  ++result_.written;
  observer_.Progress(result_.written, total_, false);
  return true;
}

bool RecordTaker::WriteTaken() {
  if (unwritten_ == nullptr || unwrittenEnd_ == unwrittenStart_) return result_.fault.ok();
  const std::string_view pieces =
      std::string_view(unwritten_->pieces).substr(unwrittenStart_, unwrittenEnd_ - unwrittenStart_);
  const int64_t records = unwrittenRecords_;
  unwrittenStart_ = unwrittenEnd_;
  unwrittenRecords_ = 0;
  result_.fault = sink_.Write(pieces, records);
  return result_.fault.ok();
}

bool RecordTaker::EndWalk(const RecordBatch& batch) {
  // Every record before the walk's end is written: the end counts now.
  if (batch.breach != engine::WalkCheck::Breach::kNone) {
    // The reader left the cursor on the record that broke the check.
    result_.breach = check_.Describe(batch.breach);
    ending_ = Ending::kBreach;
  } else {
    ending_ = Ending::kWalkEnd;
  }
  result_.endStatus = batch.endStatus == 0 ? int16_t{-1} : batch.endStatus;
  return false;
}

void RecordTaker::Settle(RangeCursor& cursor) const {
  if (ending_ == Ending::kBreach) return cursor.LoadValues(cursor.record());
  if (at_ == nullptr && !held_) return;
  const std::string_view record = held_ ? std::string_view(heldRecord_) : at_->Record(atIndex_);
  if (ending_ == Ending::kOnRecord) {
    const std::string_view key = held_ ? std::string_view(heldKey_) : at_->Key(atIndex_);
    const WalkStep& step = held_ ? heldStep_ : at_->steps[static_cast<size_t>(atIndex_)];
    cursor.StandOn(record, key, step.position, step.resumePos, step.lastOperation);
  }
  cursor.LoadValues(record);
}

struct Walk {
  RangeCursor& cursor;
  const RecordFormat& format;
  ExportObserver& observer;
  engine::WalkCheck& check;
  RecordTaker& taker;
  int jobs;
};

// The batches in order until the walk ends or the loop needs no more; what
// a lock wait's records raised is raised once the wait is given up.
void TakeBatches(platform::OrderedMap<RecordBatch>& map, BatchFill& fill, RecordTaker& taker) {
  uint64_t taken = 0;
  while (RecordBatch* batch = map.Next()) {
    fill.RaiseServed();
    if (!taker.Consume(*batch)) break;
    fill.Taken(++taken);
  }
  fill.RaiseServed();
}

// The walk through the executor's ordered map: the fill reads batches, the
// jobs' encoders format them, the taker takes them in order. With one job
// everything runs on this thread.
void WalkRange(const Walk& w) {
  std::vector<std::unique_ptr<RecordEncoder>> encoders;
  for (int j = 0; j < std::max(w.jobs, 1); ++j) encoders.push_back(w.format.NewEncoder());
  // The loop's own, for the records taken before a lock wait.
  const std::unique_ptr<RecordEncoder> own = w.format.NewEncoder();
  BatchFill::Setup setup;
  setup.cursor = &w.cursor;
  setup.check = &w.check;
  setup.pieceSize = w.format.PieceSizeGuess();
  setup.captionSize = w.format.CaptionSizeGuess();
  setup.waits = w.observer.LockWaits();
  setup.encoder = own.get();
  setup.consumer = &w.taker;
  BatchFill fill(setup);
  platform::OrderedMap<RecordBatch> map(
      platform::OrderedMapOptions{w.jobs, 0}, [&fill](RecordBatch& b) { return fill.Fill(b); },
      [&encoders](size_t worker, RecordBatch& b) { FormatBatch(*encoders[worker], b); },
      [&fill] { return fill.OnWake(); });
  fill.Serve(map);
  try {
    TakeBatches(map, fill, w.taker);
  } catch (...) {
    map.Stop();
    fill.Unwatch();
    w.observer.Finishing();
    w.taker.Settle(w.cursor);
    throw;
  }
  map.Stop();
  fill.Unwatch();
  w.observer.Finishing();
  w.taker.Settle(w.cursor);
}

// The walk's end: the early end of a walk that seemed complete, and then the
// output committed or discarded.
void Conclude(RangeCursor& cursor, RecordSink& sink, ExportLoopResult& result) {
  int32_t records = 0;
  if (result.fault.ok() && !result.aborted && !result.ended && result.endStatus == -1 &&
      cursor.KeyHoldsEveryRecord(records) && records > result.written) {
    result.endedEarly = true;
    result.endStatus = status::kEndOfFile;
  }
  if (!result.fault.ok() || result.WalkFailed()) {
    sink.Discard();
    return;
  }
  result.fault = sink.Commit();
  if (!result.fault.ok()) {
    sink.Discard();
    return;
  }
  result.committed = true;
}

}  // namespace

ExportLoopResult ExportRecords(RangeCursor& cursor, const RecordFormat& format, RecordSink& sink,
                               ExportObserver& observer, const ExportLoopOptions& options) {
  ExportLoopResult result;
  try {
    result.fault = sink.Open();
    if (!result.fault.ok()) {
      sink.Discard();
      return result;
    }
    const int64_t total = cursor.FileRecords();
    observer.Progress(0, total, true);
    result.start = cursor.Start();
    result.endStatus = result.start.code();
    std::string stat;
    cursor.StatAnswer(stat);
    engine::WalkCheck check(stat, cursor.keyNumber());
    RecordTaker taker(sink, observer, check, result, total);
    if (result.start.ok()) {
      WalkRange(Walk{cursor, format, observer, check, taker, options.jobs});
    }
    if (result.fault.ok()) observer.Progress(result.written, total, true);
  } catch (...) {
    sink.Discard();
    throw;
  }
  Conclude(cursor, sink, result);
  return result;
}

}  // namespace hv::output
