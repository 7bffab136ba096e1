// Creating an empty data file from the create structure the dictionary
// reader built for a slot (its file specification followed by its key
// segment specifications).
#pragma once

#include <cstdint>
#include <string>

#include "dictionary/data_run.h"
#include "dictionary/dictionary_report.h"
#include "dictionary/options.h"

namespace hv {

// Creates the slot's data file in directory, under the slot's name cut
// before its first "." and followed by ".DAT" (which becomes the slot's
// name). Returns the status of the close that follows a successful create
// (0, or 3), 1 when the replace of an existing file was declined, or the
// failing create status (reported as CreateFailed). With
// options.confirmReplace an existing file is replaced only when the report
// says so, and the end is reported (CreateEnded). After a successful create,
// when the lock bias is not 0, passthru parameter 9 is run as the
// post-creation command (post_create.h).
int16_t CreateDataFile(DataRun& run, DictionaryReport& report, int16_t slot,
                       const std::string& directory, const CreateOptions& options);

}  // namespace hv
