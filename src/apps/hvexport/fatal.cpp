#include "apps/hvexport/fatal.h"

#include "apps/hvexport/dictionary_lookup.h"
#include "apps/hvexport/fatal_report.h"
#include "dictionary/data_file.h"

namespace hv {

void HandleFatalError(Run& run, const FatalError& error) {
  run.fatalReported = true;
  // A failure that does not say what it failed on (a table that could not
  // grow, an index outside a table, text where a number was expected...)
  // names the data file being exported; the open failure of 250 has named
  // it in its own message and keeps its report line as it is.
  if (run.env.values.errorContext.empty() && error.doing().empty() &&
      error.number() != err::kDataFileOpen && !run.exportingData.empty())
    run.env.values.errorContext = "exporting " + run.exportingData;
  // The data file is closed with the other files before the report.
  if (run.data.model.fileDefs.maxSlot() >= kExportSlot) CloseDataFile(run.data, kExportSlot);
  ReportFatalError(run, error);
}

}  // namespace hv
