// Opening and closing a slot's data file through the record manager.
//
// Opening learns the record length the file really has and fits the slot to
// it: a longer record gets a longer buffer, a shorter one drops the fields
// that reach past its end. While the file is open the slot's channel is held
// on the null device, so no other file takes the channel number.
#pragma once

#include <cstdint>
#include <string>

#include "dictionary/data_run.h"
#include "dictionary/dictionary_report.h"
#include "dictionary/options.h"

namespace hv {

// Opens the data file named by directory and the slot's name; 0, or the
// failing status. With options.createMissing a missing file (status 12) is
// created and opened again, at most two creations. A failure is reported
// (OpenFailed) unless options.reportFailure is false. Once open, the record
// length is asked for (a failure there is reported as StatFailed).
// Afterwards the key buffer is keyLength blanks, whatever the outcome.
int16_t OpenDataFile(DataRun& run, DictionaryReport& report, int16_t slot,
                     const std::string& directory, const OpenOptions& options);

// What a walk stopped by damage ends its summary with: the way to the
// file's readable records ("hvtool salvage DATA/METERS.DAT --output
// SAVED/METERS.DAT saves its readable records").
std::string SalvageAdvice(const std::string& dataPath);

// Closes the slot's data file; the record manager's status.
int16_t CloseDataFile(DataRun& run, int16_t slot);

// Holds the slot's channel on the null device, in random-access mode.
void HoldSlotChannel(DataRun& run, int16_t slot, int recordLength = 0);

}  // namespace hv
