// The scan of the data directory: every "*.DAT" file listed there whose
// name is one of the known data files is handed to the export of one file.
//
// The data directory is passthru parameter 6, a plain prefix (it ends with
// the path separator or is empty). The files are taken in the order the
// directory lists them (sorted by name, so that runs repeat); other files
// are passed over without a word. A known name that is there but is no
// regular file (a directory, a FIFO, a dangling or looping link) is named
// with what it is instead, as is a known name with blanks at its ends, and
// a run that exported nothing because of such names counts as failed. A data directory that does
// not exist or cannot be listed is said once, and the run counts as failed.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "apps/hvexport/run.h"

namespace hv {

inline constexpr std::array<const char*, 15> kKnownDataFiles{
    "PROPERTY.DAT", "CUSTOMER.DAT", "ACCOUNTS.DAT", "ACNTRATE.DAT", "METERS.DAT",
    "INVOICE.DAT",  "HVDETAIL.DAT", "HVSUBDTL.DAT", "HV2GL.DAT",    "RATES.DAT",
    "RATEDTL.DAT",  "INVCHIST.DAT", "INVCRATE.DAT", "RATELBL.DAT",  "RATECLS.DAT"};

// Whether a listed name, upper-cased, is known. The name is taken as the
// file system gives it: blanks at its ends are part of it.
bool IsKnownDataFile(const std::string& name);
// Whether a listed name is known only once the blanks at its ends are
// removed (" PROPERTY.DAT"): such a name is said, never taken for the known
// file.
bool IsKnownOnlyWithoutBlanks(const std::string& name);

// Handles one known file, given its name as listed.
using DataFileExport = std::function<void(Run&, const std::string& listedName)>;

// The data directory cannot be listed (it does not exist, is no directory,
// cannot be read); said, and the run counts as failed.
inline constexpr int kDataDirectoryFault = -1;

// Returns how many known names were found: handed on or named as no
// regular file or a name with blanks; kDataDirectoryFault when the directory itself could not be
// listed.
int ScanDataDirectory(Run& run, const DataFileExport& exportFile);

}  // namespace hv
