// Keys from a real terminal, in the PC form (one character, or character 0
// and the scan code).
//
// ncursesw decodes the terminal's escape sequences into key codes; this
// source turns them into the PC form: function keys (with their Shift, Ctrl
// and Alt variants where the terminal reports them as F13 and up), arrows,
// paging, Home and End, Ins and Del, Shift-Tab, the Ctrl and Alt variants
// of the cursor keys, Alt with a letter or digit, Alt-Backspace. A lone Esc
// is told from the start of a sequence within 25 milliseconds. The terminal
// is in raw mode, so Ctrl-C arrives as character 3. Sequences the terminal
// description does not know are dropped whole, so they never arrive as
// typed characters. Looks that do not wait are thinned out by a
// KeyLookThrottle, so a loop may look once per step.
#pragma once

#include <string>

#include "platform/key_look_throttle.h"
#include "platform/key_source.h"
#include "platform/terminal_presenter.h"

namespace hv {

class TerminalKeys : public KeySource {
 public:
  // Redraws `screen` when the terminal changes its size.
  explicit TerminalKeys(TerminalPresenter& screen) : screen_(screen) {}
  std::string ReadKey(int timeoutMs) override;
  void Flush() override;

 private:
  std::string ReadFromTerminal(int timeoutMs, bool& found);

  TerminalPresenter& screen_;
  KeyLookThrottle throttle_;
};

// The PC form of a key code of ncurses (KEY_UP, KEY_F(1), ...), given with
// its terminfo name for the keys that have no fixed code ("kLFT5" is
// Ctrl-Left); empty when the PC keyboard has no such key.
std::string PcKeyFromCode(int code, const std::string& name);

// The PC form of a typed character: code page 437 for what it can show;
// Backspace (127) and Ctrl-Backspace (8) as the PC keyboard gives them.
// Empty for a character code page 437 does not have.
std::string PcKeyFromChar(char32_t c);

// Alt with the character that followed Esc at once: Alt and a letter or a
// digit, Alt-Backspace; empty when there is no PC form.
std::string PcAltKey(char32_t c);

}  // namespace hv
