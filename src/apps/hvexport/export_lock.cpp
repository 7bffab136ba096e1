/*
 * Takes the data directory's lock and keeps it in the run, or, on a null result, ends the program
 * with a line that names the holder's process if its id is above 0.
 */
#include "apps/hvexport/export_lock.h"

#include "environment/immediate_end.h"

namespace hv {

std::string ExportRunningLine(const std::string& dataDirectory, long holder) {
  const std::string dir =
      dataDirectory.empty() ? std::string("the current directory") : dataDirectory;
  return "hvexport: another export of " + dir + " is running" +
         (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
         "; nothing was exported";
}

void TakeExportLock(Run& run) {
  const std::string dir = run.env.pass.TextOrEmpty(PassParams::kDataDirectory);
  long holder = 0;
  // The lock's name is appended without a separator, so a directory that is not empty has to end
  // in one.
  run.exportLock = run.env.os.files.LockExclusively(dir + kExportLockName, holder);
  if (run.exportLock == nullptr)
    EndImmediately(run.env, {ExportRunningLine(dir, holder)}, exit_status::kAfterFatal);
}

}  // namespace hv
