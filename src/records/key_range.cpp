/*
 * Walks a slot's records between a low and a high key. StartRange in begin mode finds both ends,
 * keeps the position of the last record in stopPos and makes the first one current; NextInRange or
 * NextRunInRange then steps on until the current position is stopPos and sets the flag that
 * IsRangeDone tests. The end is known by position, not by comparing keys, so stepping relies on an
 * earlier StartRange. The steps also maintain resumePos, from which a later StartRange picks up a
 * walk that was broken off.
 */
#include "records/key_range.h"

#include "environment/text_ops.h"
#include "platform/ascii.h"
#include "platform/record_codes.h"
#include "records/field_decoding.h"
#include "records/record_reads.h"
#include "screen/message_dialog.h"

namespace hv {
namespace {

bool IsBlankKey(const std::string& key) {
  for (char c : key)
    if (c != ' ' && c != '\0') return false;
  return true;
}

// Replaces a blank key by the key of the first or last record. False when
// the file is empty (status 9).
bool FillBlankKey(DataRun& run, int16_t& status, int16_t slot, int16_t operation,
                  std::string& key) {
  if (!IsBlankKey(key)) return true;
  const FileDef& file = run.model.fileDefs.at(slot);
  // A negative key length gives an empty key, not a huge size.
  key.assign(static_cast<size_t>(std::max<int16_t>(file.keyLength, 0)), ' ');
  std::string copy = key;
  GetRecord(run, status, slot, operation, copy, 0);
  if (status == status::kEndOfFile) return false;
  key = run.model.keyBuffers.at(slot);
  return true;
}

void EmptyFile(DataRun& run, int16_t& status, int16_t slot, int16_t operation,
               int16_t reportSwitch) {
  run.msg.lastStatus = status;
  if (reportSwitch != 0) {
    run.msg.args[0] = run.model.fileDefs.at(slot).name;
    run.msg.args[1] = NumberText(operation + run.values.lockBias);
    run.msg.args[2] = NumberText(status);
    ShowMessage(run, 106);
  }
  // The caller gets -1 whether or not a message was shown; the status of the read itself stays in
  // lastStatus.
  status = -1;
}

void EmptyRange(DataRun& run, int16_t& status, int16_t slot, const std::string& lowKey,
                const std::string& highKey, int16_t reportSwitch) {
  run.msg.lastStatus = status;
  if (reportSwitch != 0) {
    run.msg.args[0] = KeyToText(run, lowKey, slot);
    run.msg.args[1] = KeyToText(run, highKey, slot);
    ShowMessage(run, 110);
  }
  status = -1;
}

// Continues after the record a walk was abandoned on. False when there is
// no such record (any more).
bool Resume(DataRun& run, int16_t& status, int16_t slot) {
  FileDef& file = run.model.fileDefs.at(slot);
  if (file.resumePos == 0) return false;
  GetDirect(run, status, slot, file.resumePos);
  if (status == status::kBadRecordAddress) {
    file.resumePos = 0;
    return false;
  }
  std::string key;
  // The record at resumePos was finished earlier, so the walk goes on with the one after it.
  // stopPos is still that of the earlier start.
  GetRecord(run, status, slot, op::kGetNext, key, 0);
  return true;  // also when the walk had reached its end
}

}  // namespace

void StartRange(DataRun& run, int16_t& status, int16_t slot, RangeMode mode, std::string& lowKey,
                std::string& highKey, int16_t reportSwitch) {
  status = status::kOk;
  if (!FillBlankKey(run, status, slot, op::kGetFirst, lowKey))
    return EmptyFile(run, status, slot, op::kGetFirst, reportSwitch);
  if (!FillBlankKey(run, status, slot, op::kGetLast, highKey))
    return EmptyFile(run, status, slot, op::kGetLast, reportSwitch);
  if (mode != RangeMode::kBegin) return;
  // A walk that was broken off takes precedence: the range ends below are then not searched again.
  if (Resume(run, status, slot)) return;

  Model& m = run.model;
  FileDef& file = m.fileDefs.at(slot);
  // The end: the last record at or below the high key continued by the
  // key's highest bytes.
  const std::string& pattern = m.keyDefs.at(slot, file.keyNumber).highPattern;
  // A high key of 2 bytes with a 5-byte pattern gets the pattern's last 3 bytes, so that longer
  // keys beginning with it fall inside the range.
  std::string probe =
      TrimText(Trim::kTrailing,
               highKey + (highKey.size() < pattern.size() ? pattern.substr(highKey.size()) : ""));
  int32_t last = 0, beyond = 0;
  bool hasBeyond = false;
  // If no record lies above the probe, the file's last record ends the range; otherwise the one
  // before the record found does.
  GetRecord(run, status, slot, op::kGetGreater, probe, 0);
  if (status == status::kEndOfFile) {
    std::string copy = highKey;
    GetRecord(run, status, slot, op::kGetLast, copy, 0);
    GetPosition(run, status, slot, last);
  } else if (status == status::kOk) {
    GetPosition(run, status, slot, beyond);
    hasBeyond = true;
    std::string key;
    GetRecord(run, status, slot, op::kGetPrevious, key, 0);
    if (status == status::kEndOfFile)
      return EmptyRange(run, status, slot, lowKey, highKey, reportSwitch);
    GetPosition(run, status, slot, last);
  }
  // The start: the first record at or above the low key.
  std::string copy = lowKey;
  GetRecord(run, status, slot, op::kGetGreaterOrEqual, copy, 0);
  if (status == status::kEndOfFile)
    return EmptyRange(run, status, slot, lowKey, highKey, reportSwitch);
  int32_t first = 0;
  GetPosition(run, status, slot, first);
  // With keys A and D and a range from B to C, both searches find D, so nothing lies between.
  if (hasBeyond && beyond == first)
    return EmptyRange(run, status, slot, lowKey, highKey, reportSwitch);
  file.stopPos = last;
  GetDirect(run, status, slot, first);
}

void NextInRange(DataRun& run, int16_t& status, int16_t slot, std::string& key, std::string& flag,
                 Decoding decoding) {
  status = status::kOk;
  flag.clear();
  FileDef& file = run.model.fileDefs.at(slot);
  // Noted before the step: going from position 10 to 20 keeps 10, so a walk broken off while 20 is
  // handled resumes at 20.
  file.resumePos = file.currentPos;
  // Tested before reading, when the last record has already been handed out. A range of one record
  // thus ends at the first call.
  if (file.currentPos == file.stopPos) {
    flag = "Exit";
    file.resumePos = 0;
    return;
  }
  std::string& copy = run.model.scratchKeys.at(slot);
  copy = run.model.keyBuffers.at(slot);
  GetRecord(run, status, slot, op::kGetNext, copy, 0, decoding);
  if (status == status::kOk) key = run.model.keyBuffers.at(slot);
}

void NextRunInRange(DataRun& run, int16_t& status, int16_t slot, std::string& key,
                    std::string& flag, RecordRunOut& records) {
  status = status::kOk;
  flag.clear();
  FileDef& file = run.model.fileDefs.at(slot);
  const int32_t before = file.currentPos;
  file.resumePos = file.currentPos;
  if (file.currentPos == file.stopPos) {
    records.Clear();
    flag = "Exit";
    file.resumePos = 0;
    return;
  }
  // The run stops after the range's last record: the next call says Exit.
  records.stopAfter = file.stopPos;
  GetNextRun(run, slot, records);
  if (records.count > 0) {
    const size_t n = static_cast<size_t>(records.count);
    // The last record but one of the run, so that a resumed walk repeats the last, as in
    // NextInRange. For 3 records that is positions[1]; a run of one falls back on the record
    // current before the call.
    file.resumePos = n > 1 ? static_cast<int32_t>(records.positions[n - 2]) : before;
    key = run.model.keyBuffers.at(slot);
  }
  // Tested apart from the count, so a run that brings records and a status passes on both.
  if (records.status != status::kOk) {
    status = records.status;
    file.resumePos = file.currentPos;
  }
}

bool IsRangeDone(const std::string& flag) { return EqualNoCase(flag, "EXIT"); }

}  // namespace hv
