/*
 * Fills a batch and then formats it, so that results of varying length can still be found by
 * record index. Record and key bytes sit at fixed strides, while pieces, events and captions are
 * packed end to end with an end offset per record. Reset must come first, since it sets the
 * strides that Add pads to and Record slices by.
 */
#include "output/record_batch.h"

namespace hv::output {

void RecordBatch::Reset(size_t recordBytes, size_t keyBytes, int capacity, size_t pieceSize,
                        size_t captionSize) {
  count = 0;
  recordSize = recordBytes;
  keySize = keyBytes;
  const size_t room = static_cast<size_t>(capacity);
  records.reserve(room * recordSize);
  keys.reserve(room * keySize);
  steps.reserve(room);
  pieces.reserve(room * pieceSize);
  pieceEnds.reserve(room);
  eventEnds.reserve(room);
  captions.reserve(room * captionSize);
  captionEnds.reserve(room);
  records.clear();
  keys.clear();
  steps.clear();
  walkEnded = false;
  endStatus = 0;
  walkFailure = nullptr;
  breach = engine::WalkCheck::Breach::kNone;
  pieces.clear();
  pieceEnds.clear();
  events.clear();
  eventEnds.clear();
  captions.clear();
  captionEnds.clear();
  built = 0;
  failure = nullptr;
  skip = 0;
}

void RecordBatch::Add(std::string_view record, std::string_view key, const WalkStep& step) {
  records.append(record.data(), recordSize < record.size() ? recordSize : record.size());
  // With recordSize 8 and count 2, a 5-byte record brings the buffer to 21 bytes; this pads it to
  // 24, where the next record starts.
  records.resize(static_cast<size_t>(count + 1) * recordSize, ' ');
  keys.append(key.data(), keySize < key.size() ? keySize : key.size());
  keys.resize(static_cast<size_t>(count + 1) * keySize, ' ');
  steps.push_back(step);
  ++count;
}

void RecordBatch::AddMany(std::string_view newRecords, std::string_view newKeys, size_t n) {
  records.append(newRecords);
  keys.append(newKeys);
  count += static_cast<int>(n);
}

void FormatBatch(RecordEncoder& encoder, RecordBatch& batch) {
  const int count = batch.count;
  try {
    for (int i = 0; i < count; ++i) {
      encoder.Format(batch.Record(i), batch.pieces, batch.events, batch.captions);
      batch.captionEnds.push_back(batch.captions.size());
      batch.pieceEnds.push_back(batch.pieces.size());
      batch.eventEnds.push_back(batch.events.size());
      batch.built = i + 1;
    }
  } catch (...) {
    // The caption of the record that raised is what its encoder made of
    // it before it raised.
    batch.captionEnds.push_back(batch.captions.size());
    // pieceEnds and eventEnds get no entry here, so built is the failed record's index and
    // captionEnds is one longer than they are.
    batch.failure = std::current_exception();
  }
}

}  // namespace hv::output
