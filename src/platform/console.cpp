/*
 * Picks the terminal or the headless pair; when the terminal cannot be opened, control falls
 * through to the headless one.
 */
#include "platform/console.h"

#include "platform/terminal_keys.h"
#include "platform/terminal_presenter.h"

namespace hv {

bool WantsHeadless(const std::string& hvScreen, bool stdinIsTerminal, bool stdoutIsTerminal) {
  return hvScreen == "headless" || !stdinIsTerminal || !stdoutIsTerminal;
}

Console OpenConsole(bool terminal, bool colours) {
  Console c;
  if (terminal) {
    if (auto screen = TerminalPresenter::Open(colours)) {
      // The keys are built from *screen before the move below leaves that pointer null.
      c.keys = std::make_unique<TerminalKeys>(*screen);
      c.presenter = std::move(screen);
      c.headless = false;
      return c;
    }
  }
  c.presenter = std::make_unique<HeadlessPresenter>();
  c.keys = std::make_unique<HeadlessKeySource>();
  return c;
}

}  // namespace hv
