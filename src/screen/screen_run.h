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

// MessageArgs: the texts a caller puts into a message before showing it;
// the message's text names them by number (0..10).
using MessageArgs = std::array<std::string, 11>;

struct MessageState {
  MessageArgs args;  // MessageArgs: the arguments of the next message shown
  // LastStatus: the record-manager status of the last failed operation that
  // was reported, for the error report.
  int16_t lastStatus = 0;
  std::string helpFileName;  // HelpFileName: the message file, blank for none
  // Told of every message the dialog is asked to show (not when
  // HelpFileName is blank): its number and the arguments as the caller
  // filled them. Tests use it to check what a caller reported.
  std::function<void(int16_t number, const MessageArgs& args)> onShow;
};

// The screen toolkit's part of a run, beside the run environment it draws
// with.
struct ScreenRun {
  explicit ScreenRun(RunEnv& runEnv) : env(runEnv) {}
  ScreenRun(const ScreenRun&) = delete;
  ScreenRun& operator=(const ScreenRun&) = delete;

  RunEnv& env;
  MessageState msg;
  // Opens the output device selection; empty until the input layer sets it.
  std::function<void(ScreenRun&)> selectOutputDevice;
};

}  // namespace hv
