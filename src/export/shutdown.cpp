#include "export/shutdown.h"

#include <cstring>

#include "dictionary/data_file.h"
#include "export/fatal.h"
#include "export/hand_over.h"
#include "platform/record_codes.h"

namespace hv {
namespace {

void HandBackDeviceAndDriver(Run& run) {
  run.handOver.deviceName = run.device.deviceName;
  run.handOver.driverName = run.driver.driverName;
}

void CloseSlots(Run& run) {
  for (int16_t slot = 1; slot <= kMaxFileSlot; ++slot) {
    int16_t status = status::kOk;
    if (slot <= run.model.maxFileSlot) CloseDataFile(run, status, slot);
    run.channels.Close(slot);
  }
}

void ResetScreen(Run& run) {
  run.grid.fg = 7;
  run.grid.bg = 0;
  run.grid.border = 0;
  run.grid.Clear();
  run.os.presenter.Present(run.grid, true);
  run.os.presenter.Restore();
}

// The lines kept for the end, now that the terminal is the shell's again.
void WriteClosingLines(Run& run) {
  for (const std::string& line : run.closingLines) run.os.diagnostics.WriteLine(line);
  run.closingLines.clear();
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
  run.channels.CloseAll();
  HandBackDeviceAndDriver(run);
  // A run that a signal stopped ends here, its terminal given back.
  if (run.stoppedBy != 0) {
    ResetScreen(run);
    WriteClosingLines(run);
    return err::kStoppedBySignal + run.stoppedBy;
  }
  run.os.files.ChangeDirectory(run.handOver.homeDir);
  HandOver& h = run.handOver;
  h.programPath = h.returnDir + h.returnProgram;
  PassHandOver(run.os.shell, h);
  run.os.presenter.Present(run.grid, true);
  run.os.presenter.Restore();
  WriteClosingLines(run);
  const int failure = run.os.shell.ReplaceProcess(h.programPath);

  // Control was not passed on.
  ResetScreen(run);
  // A program was named but could not be started: say so on the cleared
  // screen, or the user is left at the shell without a word.
  if (!h.programPath.empty()) {
    run.os.diagnostics.WriteLine("hvexport: control could not be passed to " + h.programPath +
                                 ": " + std::strerror(failure));
  }
  return run.fatalReported || run.failedFiles > 0 ? 1 : 0;
}

}  // namespace hv
