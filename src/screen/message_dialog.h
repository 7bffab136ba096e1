// The numbered-message dialog through which every part of the program
// reports an error, asks a question or shows a help text.
#pragma once

#include <cstdint>
#include <string>

#include "screen/screen_run.h"

namespace hv {

// Shows message `messageNumber` of the message file with run.msg.args filled
// in, waits for a closing key (or the message's time-out), restores the
// screen, selects colour set `restoreSet` ("R" in restoreFlag: highlight
// colours), empties the arguments and returns. `reply` receives the closing
// key; `messageNumber` the number named by the last chain option.
void ShowMessage(ScreenRun& run, int16_t& messageNumber, std::string& reply, int16_t restoreSet,
                 const std::string& restoreFlag);

// Convenience for callers that only report: the reply is not used.
inline void ShowMessage(ScreenRun& run, int16_t messageNumber) {
  std::string reply;
  ShowMessage(run, messageNumber, reply, 1, "N");
}

}  // namespace hv
