#include "records/key_range.h"

#include "dictionary/record_call.h"
#include "environment/text_ops.h"
#include "platform/record_codes.h"
#include "records/field_decoding.h"
#include "records/record_reads.h"

namespace hv {
namespace {

bool IsBlankKey(const std::string& key) {
  for (char c : key)
    if (c != ' ' && c != '\0') return false;
  return true;
}

// Replaces a blank key by the key of the first or last record. False when
// the file is empty (the get's status 9 left in status).
bool FillBlankKey(DataRun& run, ReadStatus& status, int16_t slot, int16_t operation,
                  std::string& key) {
  if (!IsBlankKey(key)) return true;
  const FileDef& file = run.model.fileDefs.at(slot);
  key.assign(static_cast<size_t>(std::max<int16_t>(file.keyLength, 0)), ' ');
  std::string copy = key;
  status = GetRecord(run, slot, operation, copy);
  if (status.code() == status::kEndOfFile) return false;
  key = run.model.keyBuffers.at(slot);
  return true;
}

ReadStatus EmptyFile(const ReadStatus& last) {
  return ReadStatus::EmptyFile(last.code(), last.operation());
}

ReadStatus EmptyRange(const ReadStatus& last) { return ReadStatus::EmptyRange(last.code()); }

// Continues after the record a walk was abandoned on. False when there is
// no such record (any more).
bool Resume(DataRun& run, ReadStatus& status, int16_t slot) {
  FileDef& file = run.model.fileDefs.at(slot);
  if (file.resumePos == 0) return false;
  status = GetDirect(run, slot, file.resumePos);
  if (status.code() == status::kBadRecordAddress) {
    file.resumePos = 0;
    return false;
  }
  std::string key;
  status = GetRecord(run, slot, op::kGetNext, key);
  return true;  // also when the walk had reached its end
}

}  // namespace

ReadStatus StartRange(DataRun& run, int16_t slot, RangeMode mode, std::string& lowKey,
                      std::string& highKey) {
  ReadStatus status;
  if (!FillBlankKey(run, status, slot, op::kGetFirst, lowKey)) return EmptyFile(status);
  if (!FillBlankKey(run, status, slot, op::kGetLast, highKey)) return EmptyFile(status);
  if (mode != RangeMode::kBegin) return status;
  if (Resume(run, status, slot)) return status;

  Model& m = run.model;
  FileDef& file = m.fileDefs.at(slot);
  // The end: the last record at or below the high key continued by the
  // key's highest bytes.
  const std::string& pattern = m.keyDefs.at(slot, file.keyNumber).highPattern;
  std::string probe =
      TrimText(Trim::kTrailing,
               highKey + (highKey.size() < pattern.size() ? pattern.substr(highKey.size()) : ""));
  int32_t last = 0, beyond = 0;
  bool hasBeyond = false;
  status = GetRecord(run, slot, op::kGetGreater, probe);
  if (status.code() == status::kEndOfFile) {
    std::string copy = highKey;
    status = GetRecord(run, slot, op::kGetLast, copy);
    status = GetPosition(run, slot, last);
  } else if (status.code() == status::kOk) {
    status = GetPosition(run, slot, beyond);
    hasBeyond = true;
    std::string key;
    status = GetRecord(run, slot, op::kGetPrevious, key);
    if (status.code() == status::kEndOfFile) return EmptyRange(status);
    status = GetPosition(run, slot, last);
  }
  // The start: the first record at or above the low key.
  std::string copy = lowKey;
  status = GetRecord(run, slot, op::kGetGreaterOrEqual, copy);
  if (status.code() == status::kEndOfFile) return EmptyRange(status);
  int32_t first = 0;
  status = GetPosition(run, slot, first);
  if (hasBeyond && beyond == first) return EmptyRange(status);
  file.stopPos = last;
  return GetDirect(run, slot, first);
}

ReadStatus NextInRange(DataRun& run, int16_t slot, std::string& key, Decoding decoding) {
  FileDef& file = run.model.fileDefs.at(slot);
  file.resumePos = file.currentPos;
  if (file.currentPos == file.stopPos) {
    file.resumePos = 0;
    return ReadStatus::RangeDone();
  }
  std::string& copy = run.model.scratchKeys.at(slot);
  copy = run.model.keyBuffers.at(slot);
  const ReadStatus status = GetRecord(run, slot, op::kGetNext, copy, decoding);
  if (status.ok()) key = run.model.keyBuffers.at(slot);
  return status;
}

ReadStatus NextRunInRange(DataRun& run, int16_t slot, std::string& key, RecordRunOut& records) {
  FileDef& file = run.model.fileDefs.at(slot);
  const int32_t before = file.currentPos;
  file.resumePos = file.currentPos;
  if (file.currentPos == file.stopPos) {
    records.Clear();
    file.resumePos = 0;
    return ReadStatus::RangeDone();
  }
  // The run stops after the range's last record: the next call says the
  // range is done.
  records.stopAfter = file.stopPos;
  GetNextRun(run, slot, records);
  if (records.count > 0) {
    const size_t n = static_cast<size_t>(records.count);
    file.resumePos = n > 1 ? static_cast<int32_t>(records.positions[n - 2]) : before;
    key = run.model.keyBuffers.at(slot);
  }
  if (records.status != status::kOk) {
    file.resumePos = file.currentPos;
    return ReadStatus::Answer(records.status, file.lastOperation);
  }
  return ReadStatus::Ok();
}

}  // namespace hv

namespace hv {

ReadStatus RangeCursor::Start() {
  lowKey_.clear();
  highKey_.clear();
  return StartRange(run_, slot_, RangeMode::kBegin, lowKey_, highKey_);
}

ReadStatus RangeCursor::NextRun(RecordRunOut& records) {
  return NextRunInRange(run_, slot_, lowKey_, records);
}

void RangeCursor::StandOn(const RecordRunOut& records, size_t i, int32_t resumeAt) {
  const size_t recordSize = run_.model.recordBuffers.at(slot_).size();
  const size_t keySize = run_.model.keyBuffers.at(slot_).size();
  StandOn(std::string_view(records.records).substr(i * recordSize, recordSize),
          std::string_view(records.keys).substr(i * keySize, keySize),
          static_cast<int32_t>(records.positions[i]), resumeAt, lastOperation());
}

void RangeCursor::StandOn(std::string_view record, std::string_view key, int32_t position,
                          int32_t resumeAt, int16_t operation) {
  Model& m = run_.model;
  m.recordBuffers.at(slot_).assign(record);
  m.keyBuffers.at(slot_).assign(key);
  lowKey_.assign(key);
  FileDef& file = m.fileDefs.at(slot_);
  file.currentPos = position;
  file.resumePos = resumeAt;
  file.lastOperation = operation;
}

void RangeCursor::LoadValues(std::string_view record) { UnpackFields(run_.model, slot_, record); }

std::string_view RangeCursor::record() const { return run_.model.recordBuffers.at(slot_); }
std::string_view RangeCursor::key() const { return run_.model.keyBuffers.at(slot_); }
int32_t RangeCursor::position() const { return run_.model.fileDefs.at(slot_).currentPos; }
int32_t RangeCursor::resumePosition() const { return run_.model.fileDefs.at(slot_).resumePos; }
int16_t RangeCursor::lastOperation() const { return run_.model.fileDefs.at(slot_).lastOperation; }
int16_t RangeCursor::keyNumber() const { return run_.model.fileDefs.at(slot_).keyNumber; }

RecordManager& RangeCursor::manager() { return run_.os.records; }

int64_t RangeCursor::FileRecords() {
  int16_t status = status::kOk;
  return FileStat(run_, slot_, "RECORDS", status);
}

void RangeCursor::StatAnswer(std::string& answer) { hv::StatAnswer(run_, slot_, answer); }

bool RangeCursor::KeyHoldsEveryRecord(int32_t& records) {
  return hv::KeyHoldsEveryRecord(run_, slot_, keyNumber(), records);
}

}  // namespace hv
