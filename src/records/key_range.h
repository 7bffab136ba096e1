// The cursor over a key range: the walk over the records whose key lies
// between a low and a high key, in the order of the slot's current key, as
// one object that owns where the walk stands.
//
// Start (the old StartRange) makes the first record of the range current
// and notes the address of its last record; Next and NextRun (the old
// NextInRange) hand out one record after the other, or a run of them at a
// time, and say the range is done (ReadStatus::RangeDone) once the last one
// has been handed out. The end is found by address, not by comparing keys.
// A walk abandoned part way remembers the last record handed out, and the
// cursor's next Start continues after it.
//
// The record and key of the current record are in the slot's buffers (the
// data file handle's); what the cursor owns is the walk: the range's keys,
// the current record's address, the address of the range's last record,
// and where an abandoned walk resumes. Record addresses are the record
// manager's 32-bit values; 0 means none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dictionary/data_run.h"
#include "dictionary/dictionary_report.h"
#include "platform/record_manager.h"
#include "records/read_status.h"
#include "records/record_reads.h"

namespace hv {

// What Start does besides filling in blank keys.
enum class RangeMode : uint8_t {
  kBegin,     // start the walk (or continue an abandoned one)
  kKeysOnly,  // only fill in the blank keys
};

class RangeCursor {
 public:
  // The range of the slot's open file from `lowKey` to `highKey`: empty,
  // blank or NUL keys stand for the first and the last record. report: told
  // when the file's statistics cannot be had (FileRecords).
  RangeCursor(DataRun& run, DictionaryReport& report, int16_t slot, std::string lowKey = {},
              std::string highKey = {})
      : run_(run),
        report_(report),
        slot_(slot),
        lowKey_(std::move(lowKey)),
        highKey_(std::move(highKey)) {}

  // Blank keys are replaced by the first and last records' keys;
  // RangeMode::kKeysOnly stops there. Ok with the first record current and
  // decoded; ReadStatus::EmptyFile (code -1, the record manager's status 9
  // and the get that gave it) or ReadStatus::EmptyRange (code -1, the record
  // manager's last status) when there is nothing to walk; or the record
  // manager's status.
  ReadStatus Start(RangeMode mode = RangeMode::kBegin);
  // The next record of the range: Ok with it current and decoded;
  // ReadStatus::RangeDone when the range is done (nothing read); or the
  // record manager's status. Allocates nothing in the steady state.
  // Decoding::kBytesOnly leaves the record in the record buffer only.
  ReadStatus Next(Decoding decoding = Decoding::kDecode);
  // Next with Decoding::kBytesOnly, repeated up to records.most times in one
  // call to the record manager (GetNextRun): records receives the records it
  // hands out, in order; the status is that of the call after the last of
  // them when the walk ended there (RangeDone: the range was done before the
  // first; a failure: the get after the last record failed), and the cursor
  // is left as the last of those calls leaves it.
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

  // The current record: the whole record buffer and the key buffer.
  std::string_view record() const;
  std::string_view key() const;
  int32_t position() const { return current_; }
  // Where an abandoned walk resumes (the last record handed out), 0 none.
  int32_t resumePosition() const { return resume_; }
  // The address of the range's last record.
  int32_t stopPosition() const { return stop_; }
  int16_t lastOperation() const;
  int16_t keyNumber() const;
  size_t recordSize() const { return record().size(); }
  size_t keySize() const { return key().size(); }
  // The range's keys, once Start has filled in the blank ones.
  const std::string& lowKey() const { return lowKey_; }
  const std::string& highKey() const { return highKey_; }

  // The record manager the walk reads from.
  RecordManager& manager();
  // The file's records by its statistics (0 when they cannot be had, which
  // is reported).
  int64_t FileRecords();
  // The file's statistics as the record manager answers them, or empty.
  void StatAnswer(std::string& answer);
  // Whether the walk's key holds every record of the file, and how many the
  // file holds; false when the statistics cannot tell.
  bool KeyHoldsEveryRecord(int32_t& records);

 private:
  bool FillBlankKey(ReadStatus& status, int16_t operation, std::string& key);
  bool Resume(ReadStatus& status);
  ReadStatus FindEnds();

  DataRun& run_;
  DictionaryReport& report_;
  int16_t slot_;
  std::string lowKey_;
  std::string highKey_;
  std::string scratch_;  // the key a get next is given
  int32_t current_ = 0;
  int32_t stop_ = 0;
  int32_t resume_ = 0;
};

}  // namespace hv
