// The screen toolkit's run state: the message dialog's shared values, and the hook through which F9 in any key wait
// opens the output device selection (which lives in the input layer above).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "environment/run_env.h"

namespace hv {

struct MessageState {
  std::array<std::string, 11> args;  // MessageArgs 0..10
  int16_t lastStatus = 0;            // LastStatus
  std::string helpFileName;          // HelpFileName
};

struct ScreenRun : RunEnv {
  using RunEnv::RunEnv;

  MessageState msg;
  // Opens the output device selection; empty until the input layer sets it.
  std::function<void(ScreenRun&)> selectOutputDevice;
};

}  // namespace hv
