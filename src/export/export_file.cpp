#include "export/export_file.h"

namespace hv {

// Every known file is passed over until the per-file export is in place.
void ExportDataFile(Run& /*run*/, const std::string& /*listedName*/) {}

}  // namespace hv
