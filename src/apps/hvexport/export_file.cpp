/*
 * Takes one listed file from lookup to summary. The order is fixed: the later steps depend on the
 * definition and open file that LookUpAndOpen leaves in the run.
 */
#include "apps/hvexport/export_file.h"

#include "apps/hvexport/dictionary_lookup.h"
#include "apps/hvexport/export_summary.h"
#include "apps/hvexport/file_export.h"
#include "apps/hvexport/file_notes.h"
#include "platform/record_codes.h"

namespace hv {

void ExportDataFile(Run& run, const std::string& listedName) {
  LookUpAndOpen(run, listedName);
  if (run.status == kNotDataFileName) return;  // passed over without a word
  if (run.status != status::kOk) {
    ReportPassedOver(run, listedName);
    return;
  }
  ShowDefinitionFit(run, listedName);
  // Counted before the export runs, so a file whose export then fails is included.
  ++run.exportedFiles;
  FileExportResult result;
  ExportOpenFile(run, BaseName(listedName), result);
  ReportExportSummary(run, listedName, result);
}

}  // namespace hv
