#include "apps/hvexport/startup.h"

#include <new>
#include <stdexcept>

#include "apps/hvexport/device_prompt.h"
#include "apps/hvexport/export_file.h"
#include "apps/hvexport/export_lock.h"
#include "apps/hvexport/export_summary.h"
#include "apps/hvexport/fatal.h"
#include "apps/hvexport/hand_over.h"
#include "apps/hvexport/lock_wait.h"
#include "apps/hvexport/shutdown.h"
#include "apps/hvexport/start_screen.h"
#include "apps/hvexport/stop.h"
#include "dictionary/model.h"
#include "environment/immediate_end.h"
#include "environment/init_library.h"
#include "environment/passthru.h"
#include "environment/printer_driver.h"

namespace hv {

void StartUp(Run& run) {
  run.env.driver.driverName = run.env.handOver.driverName;
  LoadStartupDriver(run.env);

  run.env.values.programTitle = run.env.handOver.programTitle;
  run.env.values.versionText = kVersionText;

  CreateModel(run.data.model, kMaxFileSlot);

  ReadPassthru(run.env, kPassthruFileName);
  // Before anything is written: the output device, the text files, the report.
  TakeExportLock(run);

  run.screen.msg.args = {};

  run.env.device.deviceName = run.env.handOver.deviceName;
  run.env.values.programPath = run.env.handOver.programPath;

  // The library opens the output device; a device that does not respond is
  // offered for a retry of the whole step.
  RetryDeviceOutput(run.screen, [&run] { InitLibrary(run.env); });

  run.screen.msg.helpFileName = "HVHELP.DAT";
  run.env.values.exportSeparator = '\t';

  ShowStartScreen(run);
}

int RunExport(Run& run, const DataFileExport& exportFile) {
  ReceiveHandOver(run.env.os.shell, run.env.handOver);
  // Every failure from here to the shutdown goes to the fatal error handler;
  // failures of the standard library get the numbers of their kind.
  try {
    StartUp(run);
    const WatchedLockWaits lockWaits(run, LockWaitSeconds(run.env.os.shell.GetEnv("HV_LOCK_WAIT")));
    if (ScanDataDirectory(run, exportFile) == 0) {
      ReportNoKnownFile(run);
    } else {
      ReportIfNothingExported(run);
    }
  } catch (const ImmediateEnd&) {
    throw;
  } catch (const RunStopped& stopped) {
    RecordStop(run, stopped.signal());
  } catch (const FatalError& e) {
    HandleFatalError(run, e);
  } catch (const DeviceQuit&) {
    // The user quit at the device prompt: no report, but the run did not
    // finish, so the program's own end says so as after a fatal error.
    run.fatalReported = true;
  } catch (const std::bad_alloc&) {
    HandleFatalError(run, FatalError(err::kOutOfMemory, 0));
  } catch (const std::out_of_range&) {
    HandleFatalError(run, FatalError(err::kSubscriptRange, 0));
  } catch (const std::exception&) {
    HandleFatalError(run, FatalError(err::kInvalidArgument, 0));
  }
  // A stop signal that came while a dialog or prompt was open closed it.
  if (const int signal = run.env.os.shell.PendingStopSignal(); signal != 0) RecordStop(run, signal);
  return Shutdown(run);
}

int RunExport(Run& run) { return RunExport(run, ExportDataFile); }

}  // namespace hv
