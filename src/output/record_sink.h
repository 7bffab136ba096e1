// Where an export's records go, and what turns a record into the bytes that
// go there.
//
// An export of one data file (export_loop.h) is a record format, run side by
// side on the workers, feeding one sink, fed on the main thread in record
// order:
//
// - A RecordFormat makes one RecordEncoder per job once the walk has begun.
//   An encoder owns everything it needs (a compiled record formatter,
//   records/record_formatter.h, and its own buffers) and reads nothing
//   shared, so that encoders run on different threads at once. Format
//   appends one
//   record's piece (the bytes the sink is given for it: a text line with its
//   line end, an encoded row), the events the record raised (a number too
//   long for its picture), and its caption (what a screen shows of the
//   record as it passes; may be nothing). It allocates nothing once the
//   buffers it appends to have grown, and may raise: the record's piece is
//   then unfinished and the events before the failure are kept.
// - A RecordSink opens its output before the first record (under a
//   temporary name: platform/replacement_file.h), takes the pieces of
//   consecutive records in one piece of bytes, and at the end either
//   commits (the output takes its name) or discards (nothing of this export
//   remains, an earlier output of that name stays as it was). The loop
//   decides which, by one rule for every format (export_loop.h).
//
// A sink and its format are made for each other: the loop never looks into
// a piece. Failures of the output come back as an OutputFault, which names
// the error (platform/errors.h) and what was being done on which file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_line.h"

namespace hv::output {

// A failure of a sink: 0 (none) or the fixed error number, and what was
// being done ("writing DATA/HVDETAIL.TXT", "creating DATA/X.TXT (a
// directory)"), the text a report names the failure by.
struct OutputFault {
  int error = 0;
  std::string context;

  bool ok() const { return error == 0; }
};

// The event an encoder hands back with a record: today a number too long
// for its picture (records/record_line.h).
using RecordEvent = LineEvent;

// Turns the bytes of one record into its piece; one per job.
class RecordEncoder {
 public:
  virtual ~RecordEncoder() = default;
  // `record` is the whole record buffer as the get left it. Appends the
  // record's piece to `piece`, its events to `events` (each event's end
  // counted from the start of this record's piece) and its caption to
  // `caption` (appended first, before anything that may raise); clears none
  // of them.
  virtual void Format(std::string_view record, std::string& piece, std::vector<RecordEvent>& events,
                      std::string& caption) = 0;
};

// What makes the encoders of one file's export.
class RecordFormat {
 public:
  virtual ~RecordFormat() = default;
  // An encoder for one job, made on the loop's thread once the walk has
  // started (the first record read, the run's tables as it left them).
  virtual std::unique_ptr<RecordEncoder> NewEncoder() const = 0;
  // About how many bytes a record's piece and its caption take, so that the
  // buffers of a batch are made once (a guess; nothing depends on it).
  virtual size_t PieceSizeGuess() const { return 256; }
  virtual size_t CaptionSizeGuess() const { return 0; }
};

// The output of one file's export.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // Makes the output (a temporary file) and writes what comes before the
  // records (a header line, a table's definition).
  virtual OutputFault Open() = 0;
  // The pieces of `records` consecutive records, in record order.
  virtual OutputFault Write(std::string_view pieces, int64_t records) = 0;
  // The export stands (complete, or ended by the user with the records so
  // far): the output is finished and takes its name.
  virtual OutputFault Commit() = 0;
  // The export does not stand: nothing of it remains. Safe when nothing is
  // open, and called for every export that is not committed.
  virtual void Discard() noexcept = 0;
};

}  // namespace hv::output
