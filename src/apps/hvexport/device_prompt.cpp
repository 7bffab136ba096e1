#include "apps/hvexport/device_prompt.h"

#include "screen/key_wait.h"
#include "screen/primitives.h"
#include "screen/print_marked.h"

namespace hv {

bool AskDeviceRetry(ScreenRun& run) {
  // BellText written at the cursor sounds the bell and leaves the screen as it is.
  if (run.env.values.bellText.find('\x07') != std::string::npos) run.env.os.speaker.Beep();
  PrintMarked(run.env, 23, 1, "Printer not responding.");
  AskQuitOrContinue(run, 24, 1, run.env.values.quitAnswer);
  ClearWorkArea(run.env.grid, 23, 1);
  return run.env.values.quitAnswer != "Y";
}

}  // namespace hv
