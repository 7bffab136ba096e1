// Run-time failures that no operation handles where they happen.
//
// Statuses and numbered messages are the ordinary failure path. A failure
// that nothing handles is thrown as a FatalError carrying its fixed error
// number (below 250, from the table here, or the program's own 201, 250 and
// 251) and the line it was raised at; the export's top-level handler and
// the dictionary reader's own handler catch it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace hv {

// The fixed error numbers of run-time failures.
namespace err {
inline constexpr int kInvalidArgument = 5;  // invalid argument, position or length
inline constexpr int kOutOfMemory = 7;      // a table could not grow
inline constexpr int kSubscriptRange = 9;   // an index outside a table
inline constexpr int kTypeMismatch = 13;    // text where a number was expected
inline constexpr int kOverflow = 6;         // a number does not fit its type
inline constexpr int kBadFileMode = 54;     // a channel used against its mode
inline constexpr int kDeviceFault = 25;     // device not responding (retry prompt)
inline constexpr int kOutOfPaper = 27;      // device out of paper (retry prompt)
inline constexpr int kFileNotFound = 53;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIo = 57;  // device or file I/O error
inline constexpr int kFileExists = 58;
inline constexpr int kInputPastEnd = 62;  // read past the end of a file
inline constexpr int kDiskFull = 61;
inline constexpr int kBadFileName = 64;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathNotFound = 76;
inline constexpr int kDefinitionError = 201;  // error in a file definition
inline constexpr int kDataFileOpen = 250;     // a data file cannot be opened
inline constexpr int kDataFileRead = 251;     // a walk ended before the end of its range
// A run stopped by signal N is recorded as 128 + N, its exit status.
inline constexpr int kStoppedBySignal = 128;
}  // namespace err

// Maps an errno value of a failed file operation to its fixed error number.
int ErrorNumberFromErrno(int errnoValue);

class FatalError : public std::runtime_error {
 public:
  FatalError(int number, int line, const std::string& what = {})
      : std::runtime_error(what.empty() ? "error " + std::to_string(number) : what),
        number_(number),
        line_(line) {}
  int number() const { return number_; }
  int line() const { return line_; }
  // What was being done, and to which file, when that is not ErrorContext's
  // to say ("opening DATA/PROPERTY.DAT"); empty when unknown.
  const std::string& doing() const { return doing_; }
  FatalError& Doing(std::string doing) {
    doing_ = std::move(doing);
    return *this;
  }

 private:
  int number_;
  int line_;
  std::string doing_;
};

// Throws a FatalError with the calling line.
[[noreturn]] inline void RaiseError(int number, int line = __builtin_LINE()) {
  throw FatalError(number, line);
}

}  // namespace hv
