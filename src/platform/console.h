// The screen and keyboard of a run: a real terminal when there is one to
// use, otherwise the headless pair (no screen shown, no keys: a look finds
// nothing, a wait that must have a key gets Esc).
#pragma once

#include <memory>
#include <string>

#include "platform/key_source.h"
#include "platform/presenter.h"

namespace hv {

struct Console {
  std::unique_ptr<Presenter> presenter;
  std::unique_ptr<KeySource> keys;
  bool headless = true;
};

// Headless when HV_SCREEN says "headless" or standard input or output is
// not a terminal.
bool WantsHeadless(const std::string& hvScreen, bool stdinIsTerminal, bool stdoutIsTerminal);

// The terminal pair when `terminal` is set and the terminal can be taken
// over, else the headless pair. Without `colours` the terminal shows
// attributes as bold and reverse video.
Console OpenConsole(bool terminal, bool colours);

}  // namespace hv
