/*
 * Builds two compound reads on Call: GetWithPosition follows a get with a request for the record's
 * address, and GetRun repeats that until the run is full, Add ends it or a status other than kOk
 * comes back.
 */
#include "platform/record_manager.h"

#include <algorithm>

#include "platform/little_endian.h"

namespace hv {

int16_t RecordManager::GetWithPosition(int16_t op, std::string& positionBlock, char* data,
                                       uint16_t& dataLength, std::string& key, int16_t keyNumber,
                                       uint32_t& position) {
  position = 0;
  // Taken before Call, which may change dataLength. The address arrives in the same buffer, so the
  // record's first bytes are saved and put back afterwards.
  const size_t kept = std::min<size_t>(4, dataLength);
  const int16_t status = Call(op, positionBlock, data, dataLength, key, keyNumber);
  if (status != status::kOk) return status;
  // The position request carries the same lock bias as the get: 206 gives 200, so the second call
  // uses 222.
  const int16_t bias = op >= op::kLockBiasStep && op < op::kLockBiasEnd
                           ? static_cast<int16_t>(op / op::kLockBiasStep * op::kLockBiasStep)
                           : int16_t{0};
  char saved[4];
  std::memcpy(saved, data, kept);
  uint16_t length = static_cast<uint16_t>(kept);
  if (Call(static_cast<int16_t>(bias + op::kGetPosition), positionBlock, data, length, key,
           keyNumber) == status::kOk &&
      kept == 4)
    position = ReadLE32(data);
  std::memcpy(data, saved, kept);
  return status;
}

void RecordManager::GetRun(int16_t op, std::string& positionBlock, std::string& data,
                           uint16_t dataLength, std::string& key, int16_t keyNumber,
                           RecordRunOut& run) {
  run.Clear();
  while (run.count < run.most) {
    // Set anew each turn because the call may change it.
    uint16_t length = dataLength;
    uint32_t position = 0;
    const int16_t status =
        GetWithPosition(op, positionBlock, data.data(), length, key, keyNumber, position);
    if (status != status::kOk) {
      run.status = status;
      return;
    }
    if (run.Add(data, key, position)) return;
  }
}

}  // namespace hv
