// What the dictionary reader shows on the screen before it reads: the
// standard header (option digit 1 "1") and its progress line 24 (digit 2
// "1").
#pragma once

#include <string>

#include "dictionary/data_run.h"

namespace hv {

void ShowReaderProgress(DataRun& run, const std::string& options, const std::string& fileName);

}  // namespace hv
