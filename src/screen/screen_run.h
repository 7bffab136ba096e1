// The screen toolkit's run state: colour roles and sets, the message
// dialog's shared values, and the hook through which F9 in any key wait
// opens the output device selection (which lives in the input layer above).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "environment/run_env.h"

namespace hv {

struct ColourRoles {
  int16_t normalFg = 7;
  int16_t normalBg = 0;
  int16_t highlightFg = 0;
  int16_t highlightBg = 7;
  int16_t accentColour = 0;
  int16_t boldFg = 15;
};

struct MessageState {
  std::array<std::string, 11> args;  // MessageArgs 0..10
  int16_t lastStatus = 0;            // LastStatus
  std::string helpFileName;          // HelpFileName
};

struct ScreenRun : RunEnv {
  using RunEnv::RunEnv;

  ColourRoles colours;
  int16_t currentSet = 0;
  int16_t previousSet = 0;
  MessageState msg;
  // Opens the output device selection; empty until the input layer sets it.
  std::function<void(ScreenRun&)> selectOutputDevice;
};

}  // namespace hv
