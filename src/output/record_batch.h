// A batch of records on their way through the export loop: read by the
// walk (each record's whole record buffer, its key buffer and where the walk
// stood), then formatted by one job (each record's piece, events and
// caption), then taken back in record order by the loop.
//
// The walk's part is written by the walk alone and the format's part by one
// job alone (the executor's ordered map hands the batch from one to the
// other and then to the loop). A batch keeps its
// buffers from file to file and from round to round, so that once they have
// grown nothing is allocated per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "engine/walk_check.h"
#include "output/record_sink.h"

namespace hv::output {

// Where the walk stood after it read a record: what a walk that stops on
// that record leaves in its cursor.
struct WalkStep {
  int32_t position = 0;       // the record's address
  int32_t resumePos = 0;      // where a walk continued from it resumes
  int16_t lastOperation = 0;  // the operation that read it
};

// The walk's part and the format's part each on cache lines of their own, and
// every batch on its own: the walk fills one batch while a job formats the
// batch beside it in the ring.
struct alignas(64) RecordBatch {
  // The walk's part.
  int count = 0;
  size_t recordSize = 0;
  size_t keySize = 0;
  std::string records;  // count * recordSize bytes
  std::string keys;     // count * keySize bytes
  std::vector<WalkStep> steps;
  // The walk ended after the last record: status 0 at the end of the range,
  // else the record manager's status.
  bool walkEnded = false;
  int16_t endStatus = 0;
  std::exception_ptr walkFailure;  // what the walk raised after the last record
  // The walk ended (status 2) before a record that broke its check; the
  // cursor stands on that record.
  engine::WalkCheck::Breach breach = engine::WalkCheck::Breach::kNone;

  // The format's part, per record: the end of its piece, of its events and
  // of its caption in the buffers.
  alignas(64) std::string pieces;
  std::vector<size_t> pieceEnds;
  std::vector<RecordEvent> events;
  std::vector<size_t> eventEnds;
  std::string captions;
  std::vector<size_t> captionEnds;
  int built = 0;               // records whose piece is whole
  std::exception_ptr failure;  // what record `built` raised

  // The records before `skip` were taken by the loop while the batch was
  // being filled (before a lock wait was served); the walk's to set.
  alignas(64) int skip = 0;

  std::string_view Record(int i) const { return Slice(records, i, recordSize); }
  std::string_view Key(int i) const { return Slice(keys, i, keySize); }
  std::string_view Piece(int i) const { return Between(pieces, pieceEnds, i); }
  std::string_view Caption(int i) const { return Between(captions, captionEnds, i); }
  size_t EventStart(int i) const { return i == 0 ? 0 : eventEnds[static_cast<size_t>(i) - 1]; }
  size_t PieceStart(int i) const { return i == 0 ? 0 : pieceEnds[static_cast<size_t>(i) - 1]; }

  // Empties the batch for records of these sizes, keeping room for
  // `capacity` records with pieces and captions of about the sizes given.
  void Reset(size_t recordBytes, size_t keyBytes, int capacity, size_t pieceSize,
             size_t captionSize);
  // Appends one record read by the walk (cut or blank-padded to the sizes).
  void Add(std::string_view record, std::string_view key, const WalkStep& step);
  // Appends n records and keys of exactly recordSize and keySize bytes
  // each; their steps are the caller's to append.
  void AddMany(std::string_view newRecords, std::string_view newKeys, size_t n);

 private:
  static std::string_view Slice(const std::string& bytes, int i, size_t size) {
    return std::string_view(bytes).substr(static_cast<size_t>(i) * size, size);
  }
  static std::string_view Between(const std::string& bytes, const std::vector<size_t>& ends,
                                  int i) {
    const size_t start = i == 0 ? 0 : ends[static_cast<size_t>(i) - 1];
    return std::string_view(bytes).substr(start, ends[static_cast<size_t>(i)] - start);
  }
};

// Formats the batch's records in order with `encoder` (one job's work):
// the format's part filled, up to the record whose encoder raised.
void FormatBatch(RecordEncoder& encoder, RecordBatch& batch);

}  // namespace hv::output
