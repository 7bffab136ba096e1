// The dictionary lookup and open of one listed data file: its definition
// read from the dictionary into slot 1, and the data file opened in the data
// directory, whatever directory the dictionary names for it.
#pragma once

#include <string>

#include "apps/hvexport/run.h"
#include "dictionary/options.h"

namespace hv {

// The dictionary of the suite's file definitions, in the current directory.
inline constexpr const char* kDictionaryName = "HV6CRET.FYL";
// The options of the lookup: a file the reader cannot give is passed over
// after its messages.
inline constexpr ReadOptions kExportReadOptions{};
// The options of the open: a data file not found is never created (an
// export must never make a data file: one that went between the listing and
// the open, or a name that reaches another file, would be exported as an
// empty file), and a failed open is never passed over quietly.
inline constexpr OpenOptions kExportOpenOptions{};
// The file slot every data file is exported through.
inline constexpr int16_t kExportSlot = 1;
// run.status for a listed name that is not a data file's.
inline constexpr int16_t kNotDataFileName = 1;

// The listed name cut before its first ".".
std::string BaseName(const std::string& listedName);

// Looks `listedName` up and opens it; run.status 0 when the file is ready.
// A name without ".DAT" (case-sensitive) gives kNotDataFileName and nothing else. A
// file the dictionary does not define, or whose definition is in error, is
// passed over after the reader's messages (status not 0). An open that
// fails has shown message 109 and raises error 250, with the open's status
// left in run.status for the error report.
void LookUpAndOpen(Run& run, const std::string& listedName);

}  // namespace hv
