/*
 * Walks a key range by record address: the range's last record is found once, then records are
 * read in key order until the current address equals it. Start must come first, since it fills in
 * blank keys and then either continues an abandoned walk or has FindEnds set stop_ and read the
 * first record. Next and NextRun move on from there and keep resume_ one record behind current_,
 * which is what lets a later Start pick the walk up again.
 */
#include "records/key_range.h"

#include <algorithm>

#include "dictionary/record_call.h"
#include "environment/text_ops.h"
#include "platform/record_codes.h"
#include "records/field_decoding.h"

namespace hv {
namespace {

// An empty key counts as blank too, because the loop then finds nothing to object to.
bool IsBlankKey(const std::string& key) {
  for (char c : key)
    if (c != ' ' && c != '\0') return false;
  return true;
}

ReadStatus EmptyFile(const ReadStatus& last) {
  return ReadStatus::EmptyFile(last.code(), last.operation());
}

// The status may be 0: when the low key already lands beyond the range, the last answer is that of
// a successful address query.
ReadStatus EmptyRange(const ReadStatus& last) { return ReadStatus::EmptyRange(last.code()); }

}  // namespace

// Replaces a blank key by the key of the first or last record. False when
// the file is empty (the get's status 9 left in status).
bool RangeCursor::FillBlankKey(ReadStatus& status, int16_t operation, std::string& key) {
  if (!IsBlankKey(key)) return true;
  const FileDef& file = run_.model.fileDefs.at(slot_);
  // The get is given a key of the file's full key length in spaces; a negative length counts as 0.
  key.assign(static_cast<size_t>(std::max<int16_t>(file.keyLength, 0)), ' ');
  std::string copy = key;
  status = GetRecord(run_, slot_, operation, copy, current_);
  if (status.code() == status::kEndOfFile) return false;
  key = run_.model.keyBuffers.at(slot_);
  return true;
}

// Continues after the record a walk was abandoned on. False when there is
// no such record (any more).
bool RangeCursor::Resume(ReadStatus& status) {
  if (resume_ == 0) return false;
  // Reading by address puts the record manager back on the last record handed out, so that the get
  // next below yields the one after it. stop_ keeps its value from the abandoned walk, as FindEnds
  // is not run again.
  status = GetDirect(run_, slot_, resume_);
  if (status.code() == status::kBadRecordAddress) {
    // Forgetting the address makes Start fall through to FindEnds, which walks the range from its
    // beginning.
    resume_ = 0;
    return false;
  }
  if (status.ok()) current_ = resume_;
  std::string key;
  status = GetRecord(run_, slot_, op::kGetNext, key, current_);
  return true;  // also when the walk had reached its end
}

// The range's last record (the last at or below the high key continued by
// the key's highest bytes) and its first, made current.
ReadStatus RangeCursor::FindEnds() {
  Model& m = run_.model;
  const FileDef& file = m.fileDefs.at(slot_);
  const std::string& pattern = m.keyDefs.at(slot_, file.keyNumber).highPattern;
  // A short high key takes in the keys that begin with it. With keys AA1, AB1, AB2 and AC1 and the
  // range AB to AB, the probe is AB plus the pattern from its third byte on; the get greater finds
  // AC1, and the get previous then gives AB2 as the last record.
  std::string probe = TrimText(
      Trim::kTrailing,
      highKey_ + (highKey_.size() < pattern.size() ? pattern.substr(highKey_.size()) : ""));
  int32_t last = 0, beyond = 0;
  bool hasBeyond = false;
  // A failure other than end of file passes both branches and leaves last at 0, so stop_ matches
  // no record address and the walk runs on to the end of the file.
  ReadStatus status = GetRecord(run_, slot_, op::kGetGreater, probe, current_);
  if (status.code() == status::kEndOfFile) {
    std::string copy = highKey_;
    status = GetRecord(run_, slot_, op::kGetLast, copy, current_);
    status = GetPosition(run_, slot_, last);
  } else if (status.code() == status::kOk) {
    status = GetPosition(run_, slot_, beyond);
    hasBeyond = true;
    std::string key;
    status = GetRecord(run_, slot_, op::kGetPrevious, key, current_);
    if (status.code() == status::kEndOfFile) return EmptyRange(status);
    status = GetPosition(run_, slot_, last);
  }
  std::string copy = lowKey_;
  status = GetRecord(run_, slot_, op::kGetGreaterOrEqual, copy, current_);
  if (status.code() == status::kEndOfFile) return EmptyRange(status);
  int32_t first = 0;
  status = GetPosition(run_, slot_, first);
  // The low key led to the record just past the range, so nothing lies between. With keys AAA and
  // CCC and the range B to B, both gets find CCC.
  if (hasBeyond && beyond == first) return EmptyRange(status);
  stop_ = last;
  // The gets above moved the record manager about; this one puts it on the first record, from
  // which the get nexts go on.
  status = GetDirect(run_, slot_, first);
  if (status.ok()) current_ = first;
  return status;
}

ReadStatus RangeCursor::Start(RangeMode mode) {
  ReadStatus status;
  if (!FillBlankKey(status, op::kGetFirst, lowKey_)) return EmptyFile(status);
  if (!FillBlankKey(status, op::kGetLast, highKey_)) return EmptyFile(status);
  // Both keys are filled in by now, and a second Start finds them no longer blank and reads
  // nothing for them.
  if (mode != RangeMode::kBegin) return status;
  if (Resume(status)) return status;
  return FindEnds();
}

ReadStatus RangeCursor::Next(Decoding decoding) {
  // Asking for the next record means the current one has been dealt with, so this is where an
  // abandoned walk resumes. After Start on AAA, Next notes AAA and reads BBB; a new Start then
  // gives BBB again.
  resume_ = current_;
  // Compared before reading, so a range of one record ends without another get.
  if (current_ == stop_) {
    resume_ = 0;
    return ReadStatus::RangeDone();
  }
  scratch_ = run_.model.keyBuffers.at(slot_);
  return GetRecord(run_, slot_, op::kGetNext, scratch_, current_, decoding);
}

ReadStatus RangeCursor::NextRun(RecordRunOut& records) {
  const int32_t before = current_;
  resume_ = current_;
  if (current_ == stop_) {
    records.Clear();
    resume_ = 0;
    return ReadStatus::RangeDone();
  }
  // The run stops after the range's last record: the next call says the
  // range is done.
  records.stopAfter = stop_;
  GetNextRun(run_, slot_, records);
  if (records.count > 0) {
    const size_t n = static_cast<size_t>(records.count);
    current_ = static_cast<int32_t>(records.positions[n - 1]);
    // Leaves the walk as single Next calls would. From A, a run of B, C and D leaves current_ at D
    // and resume_ at C; a run of B alone leaves resume_ at A.
    resume_ = n > 1 ? static_cast<int32_t>(records.positions[n - 2]) : before;
  }
  if (records.status != status::kOk) {
    // The get that failed came after the last record of the run, and Next would have noted that
    // record before asking.
    resume_ = current_;
    return ReadStatus::Answer(records.status, lastOperation());
  }
  return ReadStatus::Ok();
}

// Records and keys lie end to end in the run, so i is turned into an offset by the slot's buffer
// sizes; these must be the same as when the run was read.
void RangeCursor::StandOn(const RecordRunOut& records, size_t i, int32_t resumeAt) {
  const size_t recordSize = run_.model.recordBuffers.at(slot_).size();
  const size_t keySize = run_.model.keyBuffers.at(slot_).size();
  StandOn(std::string_view(records.records).substr(i * recordSize, recordSize),
          std::string_view(records.keys).substr(i * keySize, keySize),
          static_cast<int32_t>(records.positions[i]), resumeAt, lastOperation());
}

// Sets the run's buffers and the cursor's addresses only; the record manager is not called and its
// own position does not move.
void RangeCursor::StandOn(std::string_view record, std::string_view key, int32_t position,
                          int32_t resumeAt, int16_t operation) {
  Model& m = run_.model;
  m.recordBuffers.at(slot_).assign(record);
  m.keyBuffers.at(slot_).assign(key);
  m.fileDefs.at(slot_).lastOperation = operation;
  current_ = position;
  resume_ = resumeAt;
}

void RangeCursor::LoadValues(std::string_view record) { UnpackFields(run_.model, slot_, record); }

// A view of the slot's buffer, not a copy: the next read or StandOn changes the bytes under it.
std::string_view RangeCursor::record() const { return run_.model.recordBuffers.at(slot_); }
std::string_view RangeCursor::key() const { return run_.model.keyBuffers.at(slot_); }
int16_t RangeCursor::lastOperation() const { return run_.model.fileDefs.at(slot_).lastOperation; }
int16_t RangeCursor::keyNumber() const { return run_.model.fileDefs.at(slot_).keyNumber; }

RecordManager& RangeCursor::manager() { return run_.env.os.records; }

int64_t RangeCursor::FileRecords() { return FileStat(run_, report_, slot_, "RECORDS").value; }

void RangeCursor::StatAnswer(std::string& answer) { hv::StatAnswer(run_, slot_, answer); }

bool RangeCursor::KeyHoldsEveryRecord(int32_t& records) {
  return hv::KeyHoldsEveryRecord(run_, slot_, keyNumber(), records);
}

}  // namespace hv
