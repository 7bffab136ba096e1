// Placeholder until the dialog lands: writes the message number and its
// arguments to standard error and empties the arguments.
#include <cstdio>

#include "screen/message_dialog.h"

namespace hv {

void ShowMessage(ScreenRun& run, int16_t& messageNumber, std::string& /*reply*/,
                 int16_t /*restoreSet*/, const std::string& /*restoreFlag*/) {
  if (run.msg.helpFileName.find_first_not_of(' ') == std::string::npos) return;
  if (run.msg.onShow) run.msg.onShow(messageNumber, run.msg.args);
  std::fprintf(stderr, "message %d:", messageNumber);
  for (auto& a : run.msg.args) {
    std::fprintf(stderr, " [%s]", a.c_str());
    a.clear();
  }
  std::fprintf(stderr, "\n");
}

}  // namespace hv
