#include "export/scan.h"

#include <algorithm>
#include <cctype>

#include "environment/text_ops.h"

namespace hv {

bool IsKnownDataFile(const std::string& name) {
  std::string upper = TrimText(Trim::kTrailing, name);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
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
    ++known;
    exportFile(run, name);
  }
  return known;
}

}  // namespace hv
