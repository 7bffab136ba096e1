/*
 * Reads records of a slot's data file through the record manager, using the file definition and
 * the key and record buffers kept for the slot in the run's model. The lock bias is added to an
 * operation code just before it is sent. Next and previous reads start from the key buffer as it
 * stands, so it is state shared between calls and their order matters. GetRecord and GetDirect
 * decode into the value tables only after a successful read, while GetNextRun and GetPosition
 * decode nothing.
 */
#include "records/record_reads.h"

#include <algorithm>
#include <cstring>

#include "dictionary/record_call.h"
#include "environment/text_ops.h"
#include "platform/little_endian.h"
#include "records/field_decoding.h"

namespace hv {
namespace {

// The highest operation code GetRecord passes on.
constexpr int16_t kLastReadOperation = 34;

// With a bias of 100, code 5 is sent as 105. Range checks therefore belong before this step, on
// the plain code.
int16_t Biased(const DataRun& run, int16_t operation) {
  return static_cast<int16_t>(operation + run.env.values.lockBias);
}

// Copies key into the key buffer left-aligned, blank-padded or cut; the key
// buffer keeps its length.
void FillKeyBuffer(std::string& keyBuffer, const std::string& key) {
  const size_t n = std::min(key.size(), keyBuffer.size());
  std::memcpy(keyBuffer.data(), key.data(), n);
  // A six-byte buffer given "AB" ends as "AB" and four blanks; given "ABCDEFGH" it holds "ABCDEF"
  // and nothing is left to fill.
  std::memset(keyBuffer.data() + n, ' ', keyBuffer.size() - n);
}

// The address query with `offered` bytes of the record buffer: the current
// record's address into position (left as it was on failure).
int16_t QueryPosition(DataRun& run, int16_t slot, int16_t offered, int32_t& position) {
  const FileDef& file = run.model.fileDefs.at(slot);
  int16_t length = offered;
  const int16_t status = RecordCall(run, Biased(run, op::kGetPosition), slot, length,
                                    run.model.keyBuffers.at(slot), file.keyNumber);
  // The address comes back in the record buffer, over the start of the record held there, and
  // takes four bytes to read.
  const std::string& record = run.model.recordBuffers.at(slot);
  if (status != status::kOk || record.size() < 4) return status;
  position = static_cast<int32_t>(ReadLE32(record.data()));
  return status;
}

}  // namespace

ReadStatus GetRecord(DataRun& run, int16_t slot, int16_t operation, std::string& key,
                     int32_t& position, Decoding decoding) {
  Model& m = run.model;
  FileDef& file = m.fileDefs.at(slot);
  if (operation < op::kGetEqual || operation > kLastReadOperation)
    return ReadStatus::BadOperation(Biased(run, operation));
  std::string& keyBuffer = m.keyBuffers.at(slot);
  if (operation == op::kGetNext || operation == op::kGetPrevious) key = keyBuffer;
  // A negative keyLength counts as 0; cast to size_t unclamped, it would ask for a huge string.
  if (key.empty()) key.assign(static_cast<size_t>(std::max<int16_t>(file.keyLength, 0)), ' ');
  FillKeyBuffer(keyBuffer, key);
  int16_t length = file.recLen;
  // The record comes with its address (as an address query offered no more
  // than the record's first four bytes would give it).
  uint32_t address = 0;
  const int16_t status =
      RecordGet(run, Biased(run, operation), slot, length, keyBuffer, file.keyNumber, address);
  if (status == status::kOk) {
    if (decoding == Decoding::kDecode) UnpackRecord(run, slot);
    key = keyBuffer;
    position = static_cast<int32_t>(address);
  }
  return ReadStatus::Answer(status, Biased(run, operation));
}

void GetNextRun(DataRun& run, int16_t slot, RecordRunOut& records) {
  if (records.most <= 0) return records.Clear();
  Model& m = run.model;
  FileDef& file = m.fileDefs.at(slot);
  std::string& buffer = m.recordBuffers.at(slot);
  const size_t offered = file.recLen < 0 ? 0 : static_cast<size_t>(file.recLen);
  // Limited to what the buffer holds: recLen 300 with a 256-byte buffer offers 256, and a negative
  // recLen offers 0.
  const auto length = static_cast<uint16_t>(std::min(offered, buffer.size()));
  file.lastOperation = Biased(run, op::kGetNext);
  run.env.os.records.GetRun(file.lastOperation, m.positionBlocks.at(slot), buffer, length,
                            m.keyBuffers.at(slot), file.keyNumber, records);
}

ReadStatus GetPosition(DataRun& run, int16_t slot, int32_t& position) {
  return ReadStatus::Answer(QueryPosition(run, slot, run.model.fileDefs.at(slot).recLen, position),
                            Biased(run, op::kGetPosition));
}

ReadStatus GetDirect(DataRun& run, int16_t slot, int32_t position) {
  FileDef& file = run.model.fileDefs.at(slot);
  std::string& record = run.model.recordBuffers.at(slot);
  // At least four bytes whatever recLen is, so that the address fits. It must be written after
  // this assign, which would blank it, and before the call.
  record.assign(static_cast<size_t>(std::max<int16_t>(file.recLen, 4)), ' ');
  WriteLE32(record.data(), static_cast<uint32_t>(position));
  int16_t length = file.recLen;
  const int16_t status = RecordCall(run, Biased(run, op::kGetDirect), slot, length,
                                    run.model.keyBuffers.at(slot), file.keyNumber);
  if (status == status::kOk) UnpackRecord(run, slot);
  return ReadStatus::Answer(status, Biased(run, op::kGetDirect));
}

}  // namespace hv
