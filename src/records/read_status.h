// What a read or a walk of a slot's records came to, returned by value.
//
// The records layer draws nothing: a caller that reports a failure (a
// numbered message, the status kept for the error report) does so from
// what this holds. code() is the number the programs pass on as a status:
// 0, the record manager's status, or -1 for a failure of the layer's own.
#pragma once

#include <cstdint>

#include "platform/record_codes.h"

namespace hv {

class ReadStatus {
 public:
  enum class What : uint8_t {
    kOk,            // a record is current (or the blank keys were filled in)
    kRangeDone,     // the walk had handed out its last record; nothing read (the old "Exit")
    kFailed,        // the record manager answered managerStatus()
    kBadOperation,  // an operation code outside the reads; nothing asked
    kEmptyFile,     // the file has no first or last record
    kEmptyRange,    // no record lies between the keys
  };

  constexpr ReadStatus() = default;
  static constexpr ReadStatus Ok() { return ReadStatus(); }
  static constexpr ReadStatus RangeDone() { return ReadStatus(What::kRangeDone, status::kOk, 0); }
  // The record manager's answer to the (biased) operation.
  static constexpr ReadStatus Answer(int16_t managerStatus, int16_t operation) {
    return ReadStatus(managerStatus == status::kOk ? What::kOk : What::kFailed, managerStatus,
                      operation);
  }
  static constexpr ReadStatus BadOperation(int16_t operation) {
    return ReadStatus(What::kBadOperation, status::kOk, operation);
  }
  // The walk finds nothing; managerStatus is the record manager's last
  // answer, the status the error report keeps.
  static constexpr ReadStatus EmptyFile(int16_t managerStatus, int16_t operation) {
    return ReadStatus(What::kEmptyFile, managerStatus, operation);
  }
  static constexpr ReadStatus EmptyRange(int16_t managerStatus) {
    return ReadStatus(What::kEmptyRange, managerStatus, 0);
  }

  constexpr What what() const { return what_; }
  constexpr bool ok() const { return code() == status::kOk; }
  constexpr bool rangeDone() const { return what_ == What::kRangeDone; }
  // An empty file or an empty range: nothing to walk.
  constexpr bool foundNothing() const {
    return what_ == What::kEmptyFile || what_ == What::kEmptyRange;
  }
  constexpr int16_t code() const {
    switch (what_) {
      case What::kOk:
      case What::kRangeDone:
        return status::kOk;
      case What::kFailed:
        return managerStatus_;
      default:
        return -1;
    }
  }
  constexpr int16_t managerStatus() const { return managerStatus_; }
  // The operation code as sent, lock bias included (0 where none was).
  constexpr int16_t operation() const { return operation_; }

 private:
  constexpr ReadStatus(What what, int16_t managerStatus, int16_t operation)
      : what_(what), managerStatus_(managerStatus), operation_(operation) {}
  What what_ = What::kOk;
  int16_t managerStatus_ = status::kOk;
  int16_t operation_ = 0;
};

}  // namespace hv
