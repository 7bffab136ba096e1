// The screen toolkit's run state: the message dialog's shared values, and the
// hook through which F9 in any key wait opens the output device selection
// (which lives in the input layer above).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "environment/run_env.h"

namespace hv {

using MessageArgs = std::array<std::string, 11>;

struct MessageState {
  MessageArgs args;          // MessageArgs 0..10
  int16_t lastStatus = 0;    // LastStatus
  std::string helpFileName;  // HelpFileName
  // Told of every message the dialog is asked to show (not when
  // HelpFileName is blank): its number and the arguments as the caller
  // filled them. Tests use it to check what a caller reported.
  std::function<void(int16_t number, const MessageArgs& args)> onShow;
};

struct ScreenRun : RunEnv {
  using RunEnv::RunEnv;

  MessageState msg;
  // Opens the output device selection; empty until the input layer sets it.
  std::function<void(ScreenRun&)> selectOutputDevice;
};

}  // namespace hv
