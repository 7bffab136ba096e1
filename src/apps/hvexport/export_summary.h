// The summary a headless run writes to standard error for every known data
// file: what was read, what was written, and, when fewer lines were written
// than the data file holds records, why. People check an export by it.
#pragma once

#include <cstdint>
#include <string>

#include "apps/hvexport/file_export.h"
#include "apps/hvexport/run.h"

namespace hv {

// "hvexport: DATA/RATES.DAT: 3 records, 3 lines written to DATA/RATES.TXT"
// followed, when something is missing, by ", aborted by the user" (with the
// records not written) or ", N records not in key 0 (a null key value leaves
// a record out)". A failed walk reads "DATA/RATES.DAT: 3 records, the walk
// stopped at status 2 after 1 line (2 records not written); DATA/RATES.TXT
// is left as it was"; one stopped by its check "..., the walk stopped at
// status 2 after 1 line (2 records not written): record 2 is out of key 0
// order; DATA/RATES.TXT is left as it was"; one that ended early over a key that leaves no record
// out "..., the record manager ended the walk after 1 line (2 records not
// written, although key 0 leaves no record out); DATA/RATES.TXT is left as it
// was".
// records < 0: the statistics could not be read.
std::string ExportSummaryLine(const std::string& dataPath, const FileExportResult& result,
                              int32_t records);

// The line of a known file that was passed over: no usable definition.
std::string PassedOverLine(const std::string& dataPath);

// In a headless run, writes the summary of the file just exported from
// slot 1, with its record count from the file's statistics.
void ReportExportSummary(Run& run, const std::string& listedName, const FileExportResult& result);

// In a headless run, writes the line of a known file that was passed over.
void ReportPassedOver(Run& run, const std::string& listedName);
// "hvexport: the dictionary /HOME/HV6CRET.FYL does not exist; no data file
// can be exported": said once, before the first file passed over for it (on
// a terminal at the end, once the terminal is the shell's again); the run
// counts as failed.
std::string MissingDictionaryLine(const std::string& dictionaryPath);

// "hvexport: the dictionary /HOME/HV6CRET.FYL holds no usable definition of
// the known data files in DATA/; nothing was exported": known data files
// were found but every one was passed over for want of a usable definition
// (an empty or garbage dictionary). Said after the files headless, on a
// terminal once it is the shell's again; the run counts as failed.
std::string NoUsableDefinitionLine(const std::string& dictionaryPath,
                                   const std::string& dataDirectory);
void ReportIfNothingExported(Run& run);

// "hvexport: no known data file in DATA/": a run that found nothing to
// export (a wrong data directory, say) says so rather than nothing at all.
std::string NoKnownFileLine(const std::string& dataDirectory);
void ReportNoKnownFile(Run& run);
// A data directory that does not exist or cannot be listed is a fault:
// "hvexport: the data directory DATA/ does not exist; nothing was exported"
// ("cannot be read (Permission denied)", "is not a directory (a regular
// file)" ...), written at the end on a terminal too, and the run counts as
// failed (exit status 1).
std::string DataDirectoryFaultLine(const std::string& dataDirectory, const std::string& fault);
std::string MissingDataDirectoryLine(const std::string& dataDirectory);
void ReportDataDirectoryFault(Run& run, const std::string& dataDirectory, const std::string& fault);
// "hvexport: DATA/METERS.DAT: not exported, not a regular file (a
// directory)": a known name that is no regular file, written at the end on
// a terminal too.
std::string NotRegularLine(const std::string& dataPath, const std::string& kind);
void ReportNotRegular(Run& run, const std::string& listedName, const std::string& kind);
// "hvexport: DATA/ PROPERTY.DAT: not exported, the name \" PROPERTY.DAT\" is
// not PROPERTY.DAT (blanks at its ends)": a listed name that is known only
// without its blanks, written at the end as the names above.
std::string BlankedNameLine(const std::string& dataPath, const std::string& listedName);
void ReportBlankedName(Run& run, const std::string& listedName);

}  // namespace hv
