#include "export/scan.h"

#include "environment/text_ops.h"
#include "export/export_summary.h"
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
  // The directory part of the prefix ("DATA/" of "DATA/" or "DATA/HV"); a
  // prefix without one names files of the current directory.
  const std::string& prefix = run.pass.Get(6);
  const std::string dir = prefix.substr(0, prefix.find_last_of('/') + 1);
  if (!dir.empty()) {
    const std::string fault = run.os.files.DirectoryFault(dir);
    if (!fault.empty()) {
      ReportDataDirectoryFault(run, dir, fault);
      return kDataDirectoryFault;
    }
  }
  const std::string pattern = prefix + "*.DAT";
  int known = 0;
  for (const std::string& entry : run.os.files.ListMatching(pattern)) {
    const std::string name = TrimText(Trim::kBoth, entry);
    if (name.empty() || !IsKnownDataFile(name)) continue;
    StopIfSignalled(run);
    ++known;
    // A failure that escapes the export names the file (fatal.h).
    run.exportingData = prefix + name;
    exportFile(run, name);
    run.exportingData.clear();
  }
  // A known name that is a directory, a FIFO or a link to nowhere cannot be
  // exported; it is named rather than passed over, and never opened.
  int notRegular = 0;
  for (const NotRegularEntry& entry : run.os.files.ListNotRegular(pattern)) {
    if (!IsKnownDataFile(entry.name)) continue;
    ++notRegular;
    ReportNotRegular(run, entry.name, entry.kind);
  }
  // Nothing exported because of such names is a fault of the run.
  if (known == 0 && notRegular > 0) ++run.failedFiles;
  return known + notRegular;
}

}  // namespace hv
