#include "export/export_file.h"

#include "export/dictionary_lookup.h"
#include "export/export_summary.h"
#include "export/file_export.h"

namespace hv {

void ExportDataFile(Run& run, const std::string& listedName) {
  LookUpAndOpen(run, listedName);
  if (run.status == 1) return;  // not a ".DAT" name: passed over without a word
  if (run.status != 0) {
    ReportPassedOver(run, listedName);
    return;
  }
  FileExportResult result;
  ExportOpenFile(run, BaseName(listedName), result);
  ReportExportSummary(run, listedName, result);
}

}  // namespace hv
