// The export program's whole run state: the data layers' state plus what
// only the export keeps.
#pragma once

#include <cstdint>

#include "dictionary/data_run.h"

namespace hv {

// The export uses slot 1 for every data file; slot 0 is never filled.
inline constexpr int16_t kMaxFileSlot = 1;

struct Run : DataRun {
  using DataRun::DataRun;

  // The shared status of the dictionary, open and record operations.
  int16_t status = 0;
  // A fatal error was reported; the program's own end then gives status 1.
  bool fatalReported = false;
  // Files that a fault kept from being exported completely (a failed walk,
  // a known name that is no data file...); any makes the own end give 1.
  int failedFiles = 0;
};

}  // namespace hv
