#include "apps/hvexport/scan.h"

#include "apps/hvexport/export_summary.h"
#include "apps/hvexport/stop.h"
#include "environment/text_ops.h"
#include "platform/ascii.h"

namespace hv {

bool IsKnownDataFile(const std::string& name) {
  const std::string upper = AsciiUpper(name);
  bool known = false;
  for (const char* k : kKnownDataFiles)
    if (upper == k) known = true;
  return known;
}

bool IsKnownOnlyWithoutBlanks(const std::string& name) {
  const std::string trimmed = TrimText(Trim::kBoth, name);
  return trimmed != name && IsKnownDataFile(trimmed);
}

int ScanDataDirectory(Run& run, const DataFileExport& exportFile) {
  // The directory part of the prefix ("DATA/" of "DATA/" or "DATA/HV"); a
  // prefix without one names files of the current directory.
  const std::string& prefix = run.env.pass.DataDirectory();
  const std::string dir = prefix.substr(0, prefix.find_last_of('/') + 1);
  if (!dir.empty()) {
    const std::string fault = run.env.os.files.DirectoryFault(dir);
    if (!fault.empty()) {
      ReportDataDirectoryFault(run, dir, fault);
      return kDataDirectoryFault;
    }
  }
  const std::string pattern = prefix + "*.DAT";
  int known = 0;
  // The names are taken exactly as listed: " PROPERTY.DAT" is another file
  // than PROPERTY.DAT, and is named rather than exported as it.
  int named = 0;
  for (const std::string& name : run.env.os.files.ListMatching(pattern)) {
    if (IsKnownOnlyWithoutBlanks(name)) {
      ++named;
      ReportBlankedName(run, name);
    }
    if (!IsKnownDataFile(name)) continue;
    StopIfSignalled(run);
    ++known;
    // A failure that escapes the export names the file (fatal.h).
    run.exportingData = prefix + name;
    exportFile(run, name);
    run.exportingData.clear();
  }
  // A known name that is a directory, a FIFO or a link to nowhere cannot be
  // exported; it is named rather than passed over, and never opened.
  for (const NotRegularEntry& entry : run.env.os.files.ListNotRegular(pattern)) {
    if (!IsKnownDataFile(entry.name)) continue;
    ++named;
    ReportNotRegular(run, entry.name, entry.kind);
  }
  // Nothing exported because of such names is a fault of the run.
  if (known == 0 && named > 0) ++run.failedFiles;
  return known + named;
}

}  // namespace hv
