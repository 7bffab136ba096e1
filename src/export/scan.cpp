#include "export/scan.h"

#include "environment/text_ops.h"
#include "export/stop.h"
#include "platform/ascii.h"

namespace hv {

bool IsKnownDataFile(const std::string& name) {
  const std::string upper = AsciiUpper(TrimText(Trim::kTrailing, name));
  bool known = false;
  for (const char* k : kKnownDataFiles)
    if (upper == k) known = true;
  return known;
}

int ScanDataDirectory(Run& run, const DataFileExport& exportFile) {
  const std::string pattern = run.pass.Get(6) + "*.DAT";
  int known = 0;
  for (const std::string& entry : run.os.files.ListMatching(pattern)) {
    const std::string name = TrimText(Trim::kBoth, entry);
    if (name.empty() || !IsKnownDataFile(name)) continue;
    StopIfSignalled(run);
    ++known;
    exportFile(run, name);
  }
  return known;
}

}  // namespace hv
