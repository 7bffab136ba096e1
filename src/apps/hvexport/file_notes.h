// What the export says about a file beside its text and its dialogs, so that
// a person can find what is wrong: where a number too long for its picture
// is (after message 126, in a headless run), and a definition whose record
// length is not the data file's (the open fits the record length and the
// export goes on, see dictionary/data_file.h): on the file's summary line in
// a headless run, once per file on the screen otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "apps/hvexport/run.h"
#include "dictionary/data_run.h"

namespace hv {

// "hvexport: DATA/METERS.DAT: record 2 in key 0 order, field Reading".
std::string TooShortPlaceLine(const std::string& dataPath, int64_t record,
                              const std::string& fieldName);

// In a headless run, writes that line for a field of the slot.
void ReportTooShortPlace(DataRun& run, int16_t slot, const std::string& dataPath, int64_t record,
                         int16_t field);

// "definition HV6CRET.FYL CUSTOMER is 216 bytes, the file's records are
// 220", or empty when the lengths agree.
std::string DefinitionFitText(const std::string& definitionName, int definedLength,
                              int recordLength);

// The text for the file just opened in the export slot from `listedName`.
std::string DefinitionFit(const Run& run, const std::string& listedName);

// On a terminal, shows that text for the file just opened on the free row
// under the file's progress, or clears the row when the lengths agree. The
// cursor stays where it was, so that dialogs open where they would.
void ShowDefinitionFit(Run& run, const std::string& listedName);

}  // namespace hv
