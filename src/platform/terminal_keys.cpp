#include "platform/terminal_keys.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace hv {
namespace {

// How long the rest of a sequence may take after its first character.
constexpr int kSequenceGapMs = 25;

}  // namespace

TerminalKeys::TerminalKeys(TerminalPresenter& screen) : screen_(screen) {
  for (const std::string& name : KeyCapabilities()) {
    const char* sequence = tigetstr(name.c_str());
    // tigetstr answers (char*)-1 for a name that is no string capability.
    if (sequence != nullptr &&
        sequence != reinterpret_cast<char*>(-1))  // NOLINT(performance-no-int-to-ptr)
      decoder_.AddTerminfoKey(name, sequence);
  }
}

std::string TerminalKeys::ReadKey(int timeoutMs) {
  if (!screen_.active()) return timeoutMs > 0 ? "\x1b" : "";
  const auto now = CoarseClock::now();
  if (timeoutMs <= 0 && !throttle_.ShouldLook(now)) return {};
  bool found = false;
  std::string key = ReadFromTerminal(timeoutMs, found);
  throttle_.Looked(timeoutMs <= 0 ? now : CoarseClock::now(), found);
  return key;
}

bool TerminalKeys::LookDue() const {
  if (!screen_.active()) return false;
  if (!throttle_.LookAtOnce() && !lookAskings_.Reached()) return false;
  return throttle_.ShouldLook(CoarseClock::now());
}

bool TerminalKeys::NextChar(int timeoutMs, bool& found) {
  wtimeout(stdscr, timeoutMs < 0 ? 0 : timeoutMs);
  wint_t ch = 0;
  const int got = wget_wch(stdscr, &ch);
  if (got == ERR) return false;
  found = true;
  if (got == KEY_CODE_YES) {
    if (ch == KEY_RESIZE) screen_.Repaint();
    return false;
  }
  pending_.push_back(static_cast<char32_t>(ch));
  return true;
}

// One look (or wait) at the terminal; `found` tells whether it gave
// anything, a key without a PC form or a change of size included.
std::string TerminalKeys::ReadFromTerminal(int timeoutMs, bool& found) {
  if (pending_.empty() && !NextChar(timeoutMs, found)) return {};
  found = true;
  std::string key;
  size_t used = decoder_.Decode(pending_, true, key);
  // The rest of a sequence comes at once; what does not is not part of it.
  while (used == 0) {
    bool more = false;
    used = NextChar(kSequenceGapMs, more) ? decoder_.Decode(pending_, true, key)
                                          : decoder_.Decode(pending_, false, key);
  }
  pending_.erase(0, used);
  return key;
}

void TerminalKeys::Flush() {
  pending_.clear();
  if (screen_.active()) flushinp();
}

}  // namespace hv
