// The keys a terminal sends, turned into the PC form (one character, or
// character 0 and the scan code).
//
// A terminal sends a key that is not a character as an escape sequence, and
// terminals disagree on them: Home is ESC [ H, ESC O H, ESC [ 1 ~ or
// ESC [ 7 ~ depending on the terminal and its mode. The decoder knows the
// forms of xterm and the terminals that follow it (tmux, screen, PuTTY,
// GNOME and KDE terminals), of rxvt and of the Linux console: CSI and SS3
// sequences with xterm's modifier parameter (ESC [ 1 ; 5 D is Ctrl-Left),
// rxvt's "^", "$" and "@" endings, the console's ESC [ [ A for F1, the
// application keypad, and a key after a second Esc as its Alt form. What
// the current terminal's description (terminfo) says is added to that, so a
// terminal not listed works as far as its description goes. A sequence
// with no PC form is taken whole and gives nothing, so that it never arrives
// as typed characters. The decoder is pure: it sees characters (the
// terminal's UTF-8 already decoded) and says how many make the next key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hv {

class KeyDecoder {
 public:
  // Adds the sequence the terminal's description gives for a capability
  // ("khome", "kf5", "kLFT5"); nothing for a capability with no PC form.
  // A sequence of the forms above keeps the meaning those give it.
  void AddTerminfoKey(std::string_view capability, std::string_view sequence);

  // The key at the start of `input`: sets `key` (empty for a sequence with
  // no PC form) and returns how many characters it takes, at least 1. It
  // returns 0 when `input` is the start of a sequence that is not complete
  // yet and `more` says more may come; with `more` false the characters
  // there are taken as they are (a lone Esc is the Esc key).
  size_t Decode(std::u32string_view input, bool more, std::string& key) const;

 private:
  size_t DecodeEscape(std::u32string_view input, bool more, std::string& key) const;
  const std::string* Described(std::u32string_view sequence) const;
  bool BeginsDescribed(std::u32string_view input) const;

  std::vector<std::pair<std::u32string, std::string>> described_;
};

// The PC form of the key a terminfo capability names, in the conventions of
// ncurses: kf1-kf12 plain, kf13-kf24 with Shift, kf25-kf36 with Ctrl,
// kf49-kf60 with Alt, and xterm's modifier digit after the extended names
// ("kUP5" Ctrl-Up, "kEND3" Alt-End). Empty when the PC keyboard has none.
std::string PcKeyOfCapability(std::string_view capability);

// The capabilities PcKeyOfCapability knows, for reading them from terminfo.
std::vector<std::string> KeyCapabilities();

// The PC form of a typed character: code page 437 for what it can show;
// Backspace (127) and Ctrl-Backspace (8) as the PC keyboard gives them.
// Empty for a character code page 437 does not have.
std::string PcKeyFromChar(char32_t c);

// Alt with the character that followed Esc at once: Alt and a letter or a
// digit, Alt-Backspace (Esc followed by DEL or by BS); empty when there is
// no PC form.
std::string PcAltKey(char32_t c);

}  // namespace hv
