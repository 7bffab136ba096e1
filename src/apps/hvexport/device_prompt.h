// The device prompt of the fatal error handler: an output device that does
// not respond (error 25 device fault, 27 out of paper) is offered to the
// user, who may retry the output or quit.
//
// Output that may raise these errors runs inside RetryDeviceOutput, so that a
// retry re-runs exactly the operation that failed; it may fail again and
// bring the prompt back. Quitting goes straight to the shutdown, without
// the general error and without a report line.
#pragma once

#include "platform/errors.h"
#include "screen/screen_run.h"

namespace hv {

// Thrown when the device prompt was answered with Esc: the run continues
// with the shutdown.
struct DeviceQuit {};

inline bool IsDeviceWaiting(int errorNumber) {
  return errorNumber == err::kDeviceFault || errorNumber == err::kOutOfPaper;
}

// Sounds the bell, shows "Printer not responding." at (23, 1), asks quit or
// continue at (24, 1) into run.env.values.quitAnswer and clears rows 23 and 24.
// True when the output is to be tried again (any key but Esc).
bool AskDeviceRetry(ScreenRun& run);

// Runs output(); while it raises error 25 or 27, asks the user and runs it
// again, or throws DeviceQuit when the user quits. Other failures pass on.
template <typename Output>
void RetryDeviceOutput(ScreenRun& run, Output&& output) {
  for (;;) {
    try {
      output();
      return;
    } catch (const FatalError& e) {
      if (!IsDeviceWaiting(e.number())) throw;
      if (!AskDeviceRetry(run)) throw DeviceQuit{};
    }
  }
}

}  // namespace hv
