#include "apps/hvexport/device_prompt.h"

#include "screen/key_wait.h"
#include "screen/primitives.h"
#include "screen/print_marked.h"

namespace hv {

bool AskDeviceRetry(ScreenRun& run) {
  // BellText written at the cursor sounds the bell and leaves the screen as it is.
  if (run.values.bellText.find('\x07') != std::string::npos) run.os.speaker.Beep();
  PrintMarked(run, 23, 1, "Printer not responding.");
  AskQuitOrContinue(run, 24, 1, run.values.quitAnswer);
  ClearWorkArea(run.grid, 23, 1);
  return run.values.quitAnswer != "Y";
}

}  // namespace hv
