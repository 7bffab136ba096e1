#include "dictionary/record_call.h"

#include <cstring>

#include "dictionary/dictionary_items.h"
#include "environment/text_ops.h"
#include "platform/ascii.h"
#include "platform/little_endian.h"
#include "platform/record_codes.h"
#include "screen/message_dialog.h"

namespace hv {

void RecordCall(DataRun& run, int16_t op, int16_t& status, int16_t slot, int16_t& dataLength,
                std::string& keyBuffer, int16_t keyNumber) {
  status = status::kOk;
  std::string& buffer = run.model.recordBuffers.at(slot);
  std::string& positionBlock = run.model.positionBlocks.at(slot);
  const size_t offered = dataLength < 0 ? 0 : static_cast<size_t>(dataLength);
  uint16_t length = static_cast<uint16_t>(offered < buffer.size() ? offered : buffer.size());
  run.model.fileDefs.at(slot).lastOperation = op;
  status = run.os.records.Call(op, positionBlock, buffer.data(), length, keyBuffer, keyNumber);
  dataLength = static_cast<int16_t>(length);
}

void RecordGet(DataRun& run, int16_t op, int16_t& status, int16_t slot, int16_t& dataLength,
               std::string& keyBuffer, int16_t keyNumber, uint32_t& position) {
  std::string& buffer = run.model.recordBuffers.at(slot);
  std::string& positionBlock = run.model.positionBlocks.at(slot);
  const size_t offered = dataLength < 0 ? 0 : static_cast<size_t>(dataLength);
  uint16_t length = static_cast<uint16_t>(offered < buffer.size() ? offered : buffer.size());
  run.model.fileDefs.at(slot).lastOperation = op;
  status = run.os.records.GetWithPosition(op, positionBlock, buffer.data(), length, keyBuffer,
                                          keyNumber, position);
  dataLength = static_cast<int16_t>(length);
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

int32_t FileStat(DataRun& run, int16_t slot, const std::string& queryWord, int16_t& status) {
  status = status::kOk;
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
  RecordCall(run, op::kStat, status, slot, length, key, file.keyNumber);
  if (status != status::kOk) {
    buffer.assign(static_cast<size_t>(n), ' ');
    run.msg.args[0] = queryWord;
    run.msg.args[1] = file.name;
    run.msg.args[2] = NumberText(op::kStat);
    run.msg.args[3] = NumberText(status);
    run.msg.lastStatus = status;
    ShowMessage(run, 121);
    return 0;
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
  return value;
}

}  // namespace hv
