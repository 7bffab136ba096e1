#include "export/export_file.h"

#include "export/dictionary_lookup.h"
#include "export/export_summary.h"
#include "export/file_export.h"
#include "export/file_notes.h"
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
  ++run.exportedFiles;
  FileExportResult result;
  ExportOpenFile(run, BaseName(listedName), result);
  ReportExportSummary(run, listedName, result);
}

}  // namespace hv
