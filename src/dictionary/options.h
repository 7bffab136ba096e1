// How the dictionary reader, the open and the create of a data file go about
// their work: what they show on the way, whether a failure is reported, and
// what an open does about a missing file. (The old program passed these as a
// five-digit string, "00301"; the digit each field stood for is named.)
#pragma once

#include <cstdint>

namespace hv {

// The dictionary reader's options.
struct ReadOptions {
  bool drawHeader = false;    // digit 1 "1": the standard screen header first
  bool showProgress = false;  // digit 2 "1": "Reading file dictionary: ..." on line 24
  bool reportFailure = true;  // digit 3 not "2": the reader's closing report of a failure
};

// The create's options.
struct CreateOptions {
  bool showProgress = false;  // digit 2 "1": "Creating ..." on line 24
  // digit 5 "0": ask before an existing file is replaced, and report the end.
  bool confirmReplace = false;
};

// How an open gives the record manager its mode.
enum class OpenMode : uint8_t {
  kSlotKey,   // digit 4 "0": the slot's key number
  kReadOnly,  // digit 4 "2": read-only (op::kOpenReadOnly)
};

// The open's options.
struct OpenOptions {
  bool showProgress = false;   // digit 2 "1": "Opening file: ..." on line 24
  bool createMissing = false;  // digit 3 "3": create a missing file and open it again
  bool reportFailure = true;   // digit 3 not "2": a failed open is reported
  OpenMode mode = OpenMode::kSlotKey;
  bool confirmReplace = false;  // digit 5 "0", passed on to a creation

  CreateOptions ForCreate() const { return {showProgress, confirmReplace}; }
};

}  // namespace hv
