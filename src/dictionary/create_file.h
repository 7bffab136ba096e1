// Creating an empty data file from the create structure the dictionary
// reader built for a slot (its file specification followed by its key
// segment specifications).
#pragma once

#include <cstdint>
#include <string>

#include "dictionary/data_run.h"

namespace hv {

// Creates the slot's data file in directory, under the slot's name cut
// before its first "." and followed by ".DAT" (which becomes the slot's
// name). status: the status of the close that follows a successful create
// (0, or 3), 1 when the user declined to replace an existing file, or the
// failing create status (message 102). Option digits: 2 "1" progress on
// line 24; 5 "0" ask before replacing an existing file (message 123, "C"
// replaces) and report the end (message 125). After a successful create,
// when the lock bias is not 0, passthru parameter 9 is run as the
// post-creation command (post_create.h).
void CreateDataFile(DataRun& run, int16_t& status, int16_t slot, const std::string& directory,
                    std::string& options);

}  // namespace hv
