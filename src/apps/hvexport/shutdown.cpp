#include "apps/hvexport/shutdown.h"

#include <cstring>

#include "apps/hvexport/fatal.h"
#include "apps/hvexport/hand_over.h"
#include "apps/hvexport/stop.h"
#include "dictionary/data_file.h"
#include "platform/record_codes.h"

namespace hv {
namespace {

void HandBackDeviceAndDriver(Run& run) {
  run.env.handOver.deviceName = run.env.device.deviceName;
  run.env.handOver.driverName = run.env.driver.driverName;
}

void CloseSlots(Run& run) {
  for (int16_t slot = 1; slot <= kMaxFileSlot; ++slot) {
    if (slot <= run.data.model.maxFileSlot) CloseDataFile(run.data, slot);
    run.env.channels.Close(slot);
  }
}

void ResetScreen(Run& run) {
  run.env.grid.fg = 7;
  run.env.grid.bg = 0;
  run.env.grid.border = 0;
  run.env.grid.Clear();
  run.env.os.presenter.Present(run.env.grid, true);
  run.env.os.presenter.Restore();
}

// The lines kept for the end, now that the terminal is the shell's again.
void WriteClosingLines(Run& run) {
  for (const std::string& line : run.closingLines) run.env.os.diagnostics.WriteLine(line);
  run.closingLines.clear();
}

// Ends a run that a stop signal stopped: the terminal given back, the
// stop's line written, 128 + N. Control is not passed on.
int EndStopped(Run& run) {
  ResetScreen(run);
  WriteClosingLines(run);
  return err::kStoppedBySignal + run.stoppedBy;
}

// A last look for a stop signal, with the stop signals held from here on:
// one that comes after it stays pending, and acts by its default action
// when the signals are given back (at the hand-over or the end), so none is
// lost between the look and the end.
int LastLook(Run& run) {
  run.env.os.shell.HoldStopSignals();
  return run.env.os.shell.PendingStopSignal();
}

}  // namespace

int Shutdown(Run& run) {
  // A failure while the slots close is reported once; the shutdown goes on.
  try {
    CloseSlots(run);
  } catch (const FatalError& e) {
    HandleFatalError(run, e);
  }
  HandBackDeviceAndDriver(run);

  // From here on a failing step is skipped.
  run.env.channels.CloseAll();
  HandBackDeviceAndDriver(run);
  // A run that a signal stopped ends here, its terminal given back.
  if (run.stoppedBy != 0) return EndStopped(run);
  run.env.os.presenter.Present(run.env.grid, true);
  run.env.os.presenter.Restore();
  WriteClosingLines(run);
  // A stop that comes from here on is still reported where the run's files
  // are: the directory the run started in is kept to go back to for it.
  const std::string startDirectory = run.env.os.files.CurrentDirectory();
  const bool moved = run.env.os.files.ChangeDirectory(run.env.handOver.homeDir) == 0;
  HandOver& h = run.env.handOver;
  h.programPath = h.returnDir + h.returnProgram;
  PassHandOver(run.env.os.shell, h);
  const int stop = LastLook(run);
  const int failure = stop == 0 ? run.env.os.shell.ReplaceProcess(h.programPath) : 0;

  // Control was not passed on.
  if (stop == 0) {
    ResetScreen(run);
    // A program was named but could not be started: say so on the cleared
    // screen, or the user is left at the shell without a word.
    if (!h.programPath.empty()) {
      run.env.os.diagnostics.WriteLine("hvexport: control could not be passed to " + h.programPath +
                                       ": " + std::strerror(failure));
    }
  }
  if (const int signal = stop != 0 ? stop : LastLook(run); signal != 0) {
    if (moved) run.env.os.files.ChangeDirectory(startDirectory);
    RecordStop(run, signal);
    return EndStopped(run);
  }
  run.env.os.shell.HandSignalsBack();
  return run.fatalReported || run.failedFiles > 0 ? 1 : 0;
}

}  // namespace hv
