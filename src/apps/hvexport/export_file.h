// The export of one known data file: its definition looked up in the
// dictionary, the file opened, and its records written to the text file.
#pragma once

#include <string>

#include "apps/hvexport/run.h"

namespace hv {

// Exports the data file listed as `listedName` in the data directory.
void ExportDataFile(Run& run, const std::string& listedName);

}  // namespace hv
