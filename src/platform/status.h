// What an operation came to, returned by value: the one status the layers of
// the data core hand up instead of filling in an out-parameter.
//
// A status is ok, a record manager's status number (platform/record_codes.h
// names them: 2 a damaged file, 9 the end of the file...) or a run-time error
// number (platform/errors.h: 53 file not found, 61 disk full...). Where a
// failure is known to concern a file, a record or a line, the status says
// which, so that whoever reports it needs nothing carried beside it.
//
// Cheap where nothing goes wrong: an ok status is a few bytes and a null
// pointer, made, copied and dropped without allocating, so a hot path may
// return one per record. Only a failure that names its place allocates, once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/record_codes.h"

namespace hv {

class Status {
 public:
  // What kind of number code() is.
  enum class Kind : uint8_t {
    kOk,
    kRecordManager,  // a record manager's status
    kError,          // a run-time error number
  };

  Status() noexcept = default;
  static Status Ok() noexcept { return Status(); }
  // The record manager's answer; 0 is ok.
  static Status Record(int16_t managerStatus) noexcept {
    return managerStatus == status::kOk ? Status() : Status(Kind::kRecordManager, managerStatus);
  }
  // A run-time failure by its fixed error number; 0 is ok.
  static Status Error(int16_t errorNumber) noexcept {
    return errorNumber == 0 ? Status() : Status(Kind::kError, errorNumber);
  }

  Status(const Status& other) : kind_(other.kind_), code_(other.code_) {
    if (other.place_) place_ = std::make_unique<Place>(*other.place_);
  }
  Status& operator=(const Status& other) {
    if (this != &other) *this = Status(other);
    return *this;
  }
  Status(Status&&) noexcept = default;
  Status& operator=(Status&&) noexcept = default;
  ~Status() = default;

  // Where it happened, for a failure (an ok status keeps no place):
  // Status::Record(status::kIoError).InFile(path).AtRecord(n).
  Status&& InFile(std::string_view file) && {
    if (!ok()) MakePlace().file = file;
    return std::move(*this);
  }
  Status&& AtRecord(int64_t record) && {
    if (!ok()) MakePlace().record = record;
    return std::move(*this);
  }
  Status&& AtLine(int32_t line) && {
    if (!ok()) MakePlace().line = line;
    return std::move(*this);
  }

  bool ok() const noexcept { return kind_ == Kind::kOk; }
  Kind kind() const noexcept { return kind_; }
  // The number: 0 when ok, else the record manager's status or the error
  // number, as kind() says.
  int16_t code() const noexcept { return code_; }
  // Whether this is the record manager's status managerStatus (0: ok).
  bool Is(int16_t managerStatus) const noexcept {
    return managerStatus == status::kOk ? ok()
                                        : kind_ == Kind::kRecordManager && code_ == managerStatus;
  }
  // The file it concerns; empty when not known.
  std::string_view file() const noexcept {
    return place_ ? std::string_view(place_->file) : std::string_view();
  }
  // The record (its number or address) it concerns; -1 when not known.
  int64_t record() const noexcept { return place_ ? place_->record : -1; }
  // The line it concerns (of a text file, counting from 1); 0 when not known.
  int32_t line() const noexcept { return place_ ? place_->line : 0; }

 private:
  struct Place {
    std::string file;
    int64_t record = -1;
    int32_t line = 0;
  };
  Status(Kind kind, int16_t code) noexcept : kind_(kind), code_(code) {}
  Place& MakePlace() {
    if (!place_) place_ = std::make_unique<Place>();
    return *place_;
  }

  Kind kind_ = Kind::kOk;
  int16_t code_ = status::kOk;
  std::unique_ptr<Place> place_;  // null unless a failure names its place
};

// A value and the status of the operation that made it: the value is
// meaningful when the status is ok (an open file, a found entry).
template <typename T>
struct Result {
  T value{};
  Status status;

  bool ok() const noexcept { return status.ok(); }
};

}  // namespace hv
