// The walk over the records whose key lies between a low and a high key, in
// the order of the slot's current key.
//
// StartRange (start the walk) makes the first record of the range current
// and notes the address of its last record; NextInRange (the walk's next
// record) hands out one record after the other and says the range is done
// (ReadStatus::RangeDone) once the last one has been handed
// out. The end is found by address, not by comparing
// keys. A walk abandoned part way leaves resumePos on the last record handed
// out, and the next StartRange with RangeMode::kBegin continues after it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dictionary/data_run.h"
#include "records/read_status.h"
#include "records/record_reads.h"

namespace hv {

// What StartRange does besides filling in blank keys.
enum class RangeMode : uint8_t {
  kBegin,     // start the walk (or continue an abandoned one)
  kKeysOnly,  // only fill in the blank keys
};

// Empty, blank or NUL keys stand for the first and the last record and are
// replaced by those records' keys. RangeMode::kKeysOnly stops there. Ok with
// the first record current and decoded; ReadStatus::EmptyFile (code -1, the
// record manager's status 9 and the get that gave it) or ReadStatus::EmptyRange
// (code -1, the record manager's last status) when there is nothing to
// walk; or the record manager's status.
ReadStatus StartRange(DataRun& run, int16_t slot, RangeMode mode, std::string& lowKey,
                      std::string& highKey);

// The next record of the range: Ok with it current and decoded, key its
// key; ReadStatus::RangeDone when the range is done (nothing read); or the
// record manager's status. The end was fixed by StartRange, so no high key
// is needed. Allocates nothing in the steady state. Decoding::kBytesOnly
// leaves the record in the record buffer only.
ReadStatus NextInRange(DataRun& run, int16_t slot, std::string& key,
                       Decoding decoding = Decoding::kDecode);

// NextInRange with Decoding::kBytesOnly, repeated up to records.most times
// in one call to the record manager (GetNextRun): records receives the
// records it hands out, in order; the status is that of the call after the
// last of them when the walk ended there (RangeDone: the range was done
// before the first; a failure: the get after the last record failed), and
// the slot is left as the last of those calls leaves it.
ReadStatus NextRunInRange(DataRun& run, int16_t slot, std::string& key, RecordRunOut& records);

// The walk over the key range of a slot's open file as one object: it
// starts the walk, hands out runs of records (bytes, key and address of
// each), says where it stands and can be put back on a record it handed
// out, so that a loop over the records (the export's: output/export_loop.h)
// needs nothing else of the slot. The range is the whole file in the slot's
// current key; the cursor keeps the range's low and high key.
class RangeCursor {
 public:
  RangeCursor(DataRun& run, int16_t slot) : run_(run), slot_(slot) {}

  // StartRange over the whole file: Ok with the first record current.
  ReadStatus Start();
  // NextRunInRange: up to records.most records, bytes only.
  ReadStatus NextRun(RecordRunOut& records);
  // Makes record i of `records` (a run this cursor handed out) current, as
  // the get that read it left the walk, resuming after `resumeAt`.
  void StandOn(const RecordRunOut& records, size_t i, int32_t resumeAt);
  // Makes a record this cursor handed out current again: its bytes and
  // key, its address, where the walk resumes, the operation that read it.
  void StandOn(std::string_view record, std::string_view key, int32_t position, int32_t resumeAt,
               int16_t operation);
  // Decodes `record` into the run's value tables (the walk stays where it is).
  void LoadValues(std::string_view record);

  // The current record: the whole record buffer, the key buffer, where the
  // walk stands.
  std::string_view record() const;
  std::string_view key() const;
  int32_t position() const;
  int32_t resumePosition() const;
  int16_t lastOperation() const;
  int16_t keyNumber() const;
  size_t recordSize() const { return record().size(); }
  size_t keySize() const { return key().size(); }
  const std::string& lowKey() const { return lowKey_; }

  // The record manager the walk reads from.
  RecordManager& manager();
  // The file's records by its statistics (0 when they cannot be had).
  int64_t FileRecords();
  // The file's statistics as the record manager answers them, or empty.
  void StatAnswer(std::string& answer);
  // Whether the walk's key holds every record of the file, and how many the
  // file holds; false when the statistics cannot tell.
  bool KeyHoldsEveryRecord(int32_t& records);

 private:
  DataRun& run_;
  int16_t slot_;
  std::string lowKey_;
  std::string highKey_;
};

}  // namespace hv
