// The export of one data file: every record of a key range, in key order,
// formatted and written to one sink, with everything a program shows or
// decides about a record told to its observer.
//
// The loop walks the range with a cursor (records/key_range.h), reading
// runs of raw records into batches (batch_fill.h); the batches' records are
// formatted by the record format's encoders (record_sink.h), one batch at a
// time on each job, and taken back in record order on the calling thread,
// which hands each record to the observer and its piece to the sink: the
// executor's ordered map (platform/executor.h). With one job the same loop
// reads, formats and writes on the calling thread; with more the walk runs
// ahead on a thread of its own and the encoders run side by side, and the
// observer sees exactly the same calls in the same order: the output is the
// same bytes for any number of jobs.
//
// What ends a file's export, and what becomes of its output (the one rule
// every format follows):
// - the end of the range: complete, committed; unless the key leaves no
//   record out and the file holds more records than were walked (a damaged
//   page that hides the rest): the walk ended early, status 9, discarded;
// - the observer's verdict before a record (the user's Esc, the user's
//   answer to quitting): the records so far, committed;
// - a record-manager failure, or a record that breaks the walk's check
//   (engine/walk_check.h: out of key order, a unique key repeated, more
//   records than the file counts; status 2): discarded;
// - a failure of the sink: discarded, the fault handed back;
// - anything raised by the observer (a stop signal, a fatal error) or by a
//   encoder: discarded, and raised on.
// A discarded output leaves an earlier output of that name as it was.
//
// Lock waits: a wait the walk meets is served on the calling thread, by the
// observer's watcher, once every record read before it has been handed to
// the observer and the sink, where a walk of one record at a time would have
// waited.
//
// Nothing is allocated per record once a file's batches have grown.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/walk_check.h"
#include "output/record_sink.h"
#include "platform/record_manager.h"
#include "records/key_range.h"

namespace hv::output {

// What the observer decides before a record is written.
enum class Verdict : uint8_t {
  kWrite,  // go on with this record
  kAbort,  // the user ended the file's export (Esc): the records so far stand
  kEnd,    // the file's export ends here quietly (the user chose to quit)
};

// The per-record work of a program, called on the loop's calling thread in
// record order. Records are numbered from 1 in key order.
class ExportObserver {
 public:
  virtual ~ExportObserver() = default;

  // Before record `number` is written: the stop signals (raise to stop the
  // run), the key look, the user's answers. Called for every record.
  virtual Verdict BeforeRecord(int64_t number) = 0;
  // Record `number` is being written; `caption` is what its encoder made
  // to show of it. The view stays valid until BatchDone, so an observer
  // that shows only some records may keep it until then.
  virtual void Seen(int64_t number, std::string_view caption) = 0;
  // The events record `number` raised, in order, before its piece is
  // written (every piece before it is); `piece` is its piece as far as it
  // was made. Called only for a record with events; also for a record whose
  // encoder raised, before that is raised on.
  virtual void Events(int64_t number, std::span<const RecordEvent> events,
                      std::string_view piece) = 0;
  // `done` of the file's `total` records written; after every record, and
  // with `whole` true before the first and once the walk is over.
  virtual void Progress(int64_t done, int64_t total, bool whole) = 0;
  // The watcher that sees the walk's lock waits (called on this thread), or
  // null for none: the record manager then has no watcher during the walk.
  virtual LockWaitWatcher* LockWaits() { return nullptr; }
  // The records seen so far go (their batch is done): a caption kept must
  // be copied now.
  virtual void BatchDone() {}
  // The walk is over, however it ended (also with an exception on its way),
  // before the output is committed or discarded.
  virtual void Finishing() {}
};

struct ExportLoopOptions {
  // Jobs that format records: 1 runs the loop on the calling thread alone.
  int jobs = 1;
};

// How the export of one file went.
struct ExportLoopResult {
  // The cursor's Start: an empty file or range is a complete export of no
  // records.
  ReadStatus start;
  int64_t written = 0;      // records whose piece went to the sink
  bool aborted = false;     // ended by Verdict::kAbort
  bool ended = false;       // ended by Verdict::kEnd
  int16_t endStatus = 0;    // -1 after the end of the range or a verdict, else the walk's status
  bool endedEarly = false;  // the range ended with records missing (endStatus 9)
  std::string breach;       // what broke the walk's check (endStatus 2), else empty
  OutputFault fault;        // the sink's failure, if any
  bool committed = false;   // the output took its name

  // The walk ended before the end of its range, by a record-manager failure
  // (or a breach, or the early end).
  bool WalkFailed() const { return !aborted && endStatus != -1; }
};

// Exports the range of `cursor` (not yet started: the loop starts it from
// the first record) through `format` to `sink`: the sink opened, the file's
// records counted (the progress's total), the walk started, its check made
// from the file's statistics, the records walked. The encoders are made
// once the walk has started. Once the walk is over the cursor stands on the
// record the loop ended on (the last one the observer was asked about), its
// values decoded; after the end of the range or a record-manager failure
// it stays where the walk stopped, with the values of the last record
// written, and after a breach on the record that broke the check.
ExportLoopResult ExportRecords(RangeCursor& cursor, const RecordFormat& format, RecordSink& sink,
                               ExportObserver& observer, const ExportLoopOptions& options);

}  // namespace hv::output
