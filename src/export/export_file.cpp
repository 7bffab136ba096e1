#include "export/export_file.h"

#include "export/dictionary_lookup.h"

namespace hv {

void ExportDataFile(Run& run, const std::string& listedName) {
  LookUpAndOpen(run, listedName);
  if (run.status != 0) return;
}

}  // namespace hv
