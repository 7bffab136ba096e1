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

namespace hv {

// Opens the data file named by directory and the slot's name. errorFlag: 0,
// or the failing status. Option digits: 2 "1" progress on line 24; 3 "3"
// create a missing file (status 12) and open it again, at most two
// creations; 3 "2" no failure message; 4 not "0": open mode minus that digit
// instead of the slot's keyNumber; 5 passed on to the creation. A failure
// shows message 109 (name, " 0", status, directory). Afterwards the key
// buffer is keyLength blanks, whatever the outcome.
void OpenDataFile(DataRun& run, int16_t& errorFlag, int16_t slot, std::string& directory,
                  std::string& options);

// What a walk stopped by damage ends its summary with: the way to the
// file's readable records ("hvtool salvage DATA/METERS.DAT --output
// SAVED/METERS.DAT saves its readable records").
std::string SalvageAdvice(const std::string& dataPath);

// Closes the slot's data file; the record manager's status.
void CloseDataFile(DataRun& run, int16_t& status, int16_t slot);

// Holds the slot's channel on the null device, in random-access mode.
void HoldSlotChannel(DataRun& run, int16_t slot, int recordLength = 0);

}  // namespace hv
