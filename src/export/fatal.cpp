#include "export/fatal.h"

#include "dictionary/data_file.h"
#include "export/dictionary_lookup.h"
#include "export/fatal_report.h"

namespace hv {

void HandleFatalError(Run& run, const FatalError& error) {
  run.fatalReported = true;
  // The data file is closed with the other files before the report.
  int16_t closed = 0;
  if (run.model.fileDefs.maxSlot() >= kExportSlot) CloseDataFile(run, closed, kExportSlot);
  ReportFatalError(run, error);
}

}  // namespace hv
