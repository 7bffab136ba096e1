#include "output/export_loop.h"

#include <memory>
#include <span>
#include <vector>

#include "output/batch_reader.h"
#include "output/format_jobs.h"
#include "output/record_batch.h"
#include "platform/doorbell.h"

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
  // Once the walk is over and before its batches go: the cursor where the
  // loop leaves it, with the values of its record decoded.
  void Settle(RangeCursor& cursor) const;

 private:
  bool Take(const RecordBatch& batch, int i);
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
  unwritten_ = &batch;
  unwrittenStart_ = unwrittenEnd_ = 0;
  unwrittenRecords_ = 0;
  for (int i = 0; i < batch.count; ++i)
    if (!Take(batch, i)) return false;
  if (!WriteTaken()) return false;
  if (batch.walkFailure) std::rethrow_exception(batch.walkFailure);
  if (batch.walkEnded) return EndWalk(batch);
  return true;
}

bool RecordTaker::Take(const RecordBatch& batch, int i) {
  const int64_t number = result_.written + 1;
  at_ = &batch;
  atIndex_ = i;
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
  if (at_ == nullptr) return;
  const std::string_view record = at_->Record(atIndex_);
  if (ending_ == Ending::kOnRecord) {
    const WalkStep& step = at_->steps[static_cast<size_t>(atIndex_)];
    cursor.StandOn(record, at_->Key(atIndex_), step.position, step.resumePos, step.lastOperation);
  }
  cursor.LoadValues(record);
}

// Batches in the ring for `jobs` jobs: two a job, so that each has the next
// batch waiting while the reader fills one and the loop takes another.
size_t RingDepth(int jobs) { return 2 * static_cast<size_t>(jobs) + 2; }

struct Walk {
  RangeCursor& cursor;
  const RecordFormat& format;
  ExportObserver& observer;
  engine::WalkCheck& check;
  RecordTaker& taker;
  int jobs;
};

BatchReader::Setup SetupOf(const Walk& w, std::vector<RecordBatch>& ring) {
  BatchReader::Setup setup;
  setup.cursor = &w.cursor;
  setup.check = &w.check;
  setup.ring = ring.data();
  setup.depth = ring.size();
  setup.pieceSize = w.format.PieceSizeGuess();
  setup.captionSize = w.format.CaptionSizeGuess();
  setup.waits = w.observer.LockWaits();
  return setup;
}

// The walk is over, however it ended.
void End(const Walk& w, BatchReader& reader) {
  reader.Stop();
  w.observer.Finishing();
  w.taker.Settle(w.cursor);
}

// The walk on the loop's thread alone.
void WalkInline(const Walk& w) {
  std::vector<RecordBatch> ring(3);
  const std::unique_ptr<RecordEncoder> encoder = w.format.NewEncoder();
  BatchReader reader(SetupOf(w, ring), *encoder, w.taker);
  try {
    reader.ReadAll();
  } catch (...) {
    End(w, reader);
    throw;
  }
  End(w, reader);
}

// The walk with a reader thread and `jobs` format jobs; false, with nothing
// done, when no thread can be started.
bool WalkWithJobs(const Walk& w) {
  std::vector<RecordBatch> ring(RingDepth(w.jobs));
  // Declared before the jobs and the reader, which use it until they end.
  Doorbell built;
  std::vector<std::unique_ptr<RecordEncoder>> encoders;
  for (int j = 0; j < w.jobs; ++j) encoders.push_back(w.format.NewEncoder());
  FormatJobs jobs(encoders, ring.size(), built);
  if (jobs.running() == 0) return false;
  BatchReader reader(SetupOf(w, ring), jobs, built);
  if (!reader.started()) return false;
  try {
    for (uint64_t round = 0;; ++round)
      if (!w.taker.Consume(reader.Take(round))) break;
  } catch (...) {
    End(w, reader);
    throw;
  }
  End(w, reader);
  return true;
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
      const Walk walk{cursor, format, observer, check, taker, options.jobs};
      if (options.jobs <= 1 || !WalkWithJobs(walk)) WalkInline(walk);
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
