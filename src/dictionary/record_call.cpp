#include "dictionary/record_call.h"

#include <algorithm>
#include <cstring>

#include "dictionary/dictionary_items.h"
#include "platform/ascii.h"
#include "platform/little_endian.h"
#include "platform/record_codes.h"

namespace hv {

int16_t RecordCall(DataRun& run, int16_t op, int16_t slot, int16_t& dataLength,
                   std::string& keyBuffer, int16_t keyNumber) {
  std::string& buffer = run.model.recordBuffers.at(slot);
  std::string& positionBlock = run.model.positionBlocks.at(slot);
  const size_t offered = dataLength < 0 ? 0 : static_cast<size_t>(dataLength);
  uint16_t length = static_cast<uint16_t>(offered < buffer.size() ? offered : buffer.size());
  run.model.fileDefs.at(slot).lastOperation = op;
  const int16_t status =
      run.env.os.records.Call(op, positionBlock, buffer.data(), length, keyBuffer, keyNumber);
  dataLength = static_cast<int16_t>(length);
  return status;
}

int16_t RecordGet(DataRun& run, int16_t op, int16_t slot, int16_t& dataLength,
                  std::string& keyBuffer, int16_t keyNumber, uint32_t& position) {
  std::string& buffer = run.model.recordBuffers.at(slot);
  std::string& positionBlock = run.model.positionBlocks.at(slot);
  const size_t offered = dataLength < 0 ? 0 : static_cast<size_t>(dataLength);
  uint16_t length = static_cast<uint16_t>(offered < buffer.size() ? offered : buffer.size());
  run.model.fileDefs.at(slot).lastOperation = op;
  const int16_t status = run.env.os.records.GetWithPosition(op, positionBlock, buffer.data(),
                                                            length, keyBuffer, keyNumber, position);
  dataLength = static_cast<int16_t>(length);
  return status;
}

namespace {

// A number of the stat answer: width 2 signed, 4 as it is; 0 outside it.
int32_t StatNumber(const std::string& bytes, size_t at, size_t width) {
  if (at + width > bytes.size()) return 0;
  const uint64_t value = ReadLE(bytes.data() + at, width);
  if (width == 2) return static_cast<int16_t>(static_cast<uint16_t>(value));
  return static_cast<int32_t>(value);
}

}  // namespace

namespace {
// Bytes offered for a stat answer: the 16-byte file entry, 16 bytes for each
// of up to 119 keys of several segments, and the collating sequences.
constexpr int kStatRoom = 8192;
}  // namespace

StatValue FileStat(DataRun& run, DictionaryReport& report, int16_t slot,
                   const std::string& queryWord) {
  const FileDef& file = run.model.fileDefs.at(slot);
  int n = 16 * file.lastSegment + 32;
  if (n < 64) n = 64;
  if (file.definedRecLen > n) n = file.definedRecLen;
  std::string key(static_cast<size_t>(n == 256 ? n + 1 : n), ' ');
  // The answer holds an entry for every key segment of the file itself, which
  // may have more than the dictionary names: offer room for any file.
  const int room = n < kStatRoom ? kStatRoom : n;
  std::string& buffer = run.model.recordBuffers.at(slot);
  const std::string kept = buffer;
  buffer.assign(static_cast<size_t>(room), ' ');
  int16_t length = static_cast<int16_t>(room);
  const int16_t status = RecordCall(run, op::kStat, slot, length, key, file.keyNumber);
  if (status != status::kOk) {
    buffer.assign(static_cast<size_t>(n), ' ');
    report.StatFailed(queryWord, file.name, status);
    return {status, 0};
  }
  const std::string word = AsciiUpper(queryWord);
  int32_t value = 0;
  if (word == "RECORDS") {
    value = StatNumber(buffer, 6, 4);
  } else if (word == "RECLENGTH") {
    value = StatNumber(buffer, 0, 2);
  } else if (word == "LENGTH" && file.keyNumber >= 0) {
    value = StatNumber(buffer, 16 * static_cast<size_t>(file.keyNumber) + 18, 2);
  }
  buffer = kept;
  return {status::kOk, value};
}

namespace {
// Key segment flags of the stat answer's entries (bytes 4-5 of each).
constexpr uint16_t kSegmentNullKey = 0x0008;  // null when every segment is
constexpr uint16_t kSegmentContinues = 0x0010;
constexpr uint16_t kSegmentAnyNull = 0x0200;  // null when any segment is
constexpr size_t kStatEntry = 16;
}  // namespace

void StatAnswer(DataRun& run, int16_t slot, std::string& answer) {
  FileDef& file = run.model.fileDefs.at(slot);
  std::string& buffer = run.model.recordBuffers.at(slot);
  const std::string kept = buffer;
  const int16_t lastOperation = file.lastOperation;
  buffer.assign(static_cast<size_t>(kStatRoom), ' ');
  int16_t length = static_cast<int16_t>(kStatRoom);
  std::string key(static_cast<size_t>(kStatRoom), ' ');
  const int16_t status = RecordCall(run, op::kStat, slot, length, key, file.keyNumber);
  file.lastOperation = lastOperation;
  if (status == status::kOk)
    answer.assign(buffer, 0, static_cast<size_t>(std::max<int16_t>(length, 0)));
  else
    answer.clear();
  buffer = kept;
}

bool KeyHoldsEveryRecord(DataRun& run, int16_t slot, int16_t keyNumber, int32_t& records) {
  records = 0;
  if (keyNumber < 0) return false;
  std::string answer;
  StatAnswer(run, slot, answer);
  if (answer.size() < kStatEntry) return false;
  records = StatNumber(answer, 6, 4);
  if (keyNumber >= StatNumber(answer, 4, 2)) return false;
  // The segments of the keys before keyNumber come first; a key's segments
  // chain while the continuing flag is set.
  int16_t k = 0;
  bool nullable = false;
  for (size_t at = kStatEntry; at + kStatEntry <= answer.size(); at += kStatEntry) {
    const uint16_t flags = ReadLE16(answer.data() + at + 4);
    if (k == keyNumber && (flags & (kSegmentNullKey | kSegmentAnyNull)) != 0) nullable = true;
    if ((flags & kSegmentContinues) != 0) continue;
    if (k == keyNumber) return !nullable;
    ++k;
  }
  return false;
}

}  // namespace hv
