// Keys from a real terminal, in the PC form (one character, or character 0
// and the scan code).
//
// The terminal's characters are read one at a time and turned into keys by
// a KeyDecoder, which knows the common terminals' escape sequences and is
// given what the current terminal's description (terminfo) says besides. A
// lone Esc is told from the start of a sequence within 25 milliseconds. The
// terminal is in raw mode, so Ctrl-C arrives as character 3. Looks that do
// not wait are thinned out by a KeyLookThrottle, so a loop may look once
// per step.
#pragma once

#include <string>

#include "platform/coarse_clock.h"
#include "platform/key_decoder.h"
#include "platform/key_look_throttle.h"
#include "platform/key_source.h"
#include "platform/terminal_presenter.h"

namespace hv {

class TerminalKeys : public KeySource {
 public:
  // Redraws `screen` when the terminal changes its size. Reads the
  // terminal's key sequences from its description, which `screen` opened.
  explicit TerminalKeys(TerminalPresenter& screen);
  std::string ReadKey(int timeoutMs) override;
  void Flush() override;
  // Only when the throttle would let a look reach the terminal (checked
  // against the clock at every 16th question).
  bool LookDue() const override;

 private:
  std::string ReadFromTerminal(int timeoutMs, bool& found);

  // The next character from the terminal within timeoutMs (0: only a look).
  bool NextChar(int timeoutMs, bool& found);

  TerminalPresenter& screen_;
  KeyLookThrottle throttle_;
  KeyDecoder decoder_;
  std::u32string pending_;                    // characters read and not yet made into a key
  mutable EverySixteenthAsking lookAskings_;  // when LookDue reads the clock
};

}  // namespace hv
