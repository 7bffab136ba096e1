#include "platform/terminal_keys.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include <cstring>

#include "platform/cp437.h"

namespace hv {
namespace {

std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// Scan codes of F1-F10 and F11-F12, plain and with Shift, Ctrl and Alt.
constexpr int kFirstF[4] = {59, 84, 94, 104};
constexpr int kF11[4] = {133, 135, 137, 139};

// Ctrl (5) and Alt (3) variants of the cursor keys by terminfo name stem.
struct Variant {
  const char* stem;
  int ctrl, alt;
};
constexpr Variant kVariants[] = {
    {"kUP", 141, 152},  {"kDN", 145, 160},  {"kLFT", 115, 155}, {"kRIT", 116, 157},
    {"kHOM", 119, 151}, {"kEND", 117, 159}, {"kPRV", 132, 153}, {"kNXT", 118, 161},
    {"kIC", 146, 162},  {"kDC", 147, 163},
};

// Alt with a letter: the PC scan codes of the letter keys.
constexpr unsigned char kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Function key n (1 and up) as terminals report them: 1-12 plain, 13-24
// with Shift, 25-36 with Ctrl, 49-60 with Alt.
std::string FunctionKey(int n) {
  const int group = (n - 1) / 12, k = (n - 1) % 12 + 1;
  const int variant = group == 0 ? 0 : group == 1 ? 1 : group == 2 ? 2 : group == 4 ? 3 : -1;
  if (variant < 0) return {};
  return Ext(k <= 10 ? kFirstF[variant] + k - 1 : kF11[variant] + k - 11);
}

}  // namespace

std::string PcKeyFromCode(int code, const std::string& name) {
  if (code >= KEY_F(1) && code <= KEY_F(60)) return FunctionKey(code - KEY_F(0));
  switch (code) {
    case KEY_UP:
      return Ext(72);
    case KEY_DOWN:
      return Ext(80);
    case KEY_LEFT:
      return Ext(75);
    case KEY_RIGHT:
      return Ext(77);
    case KEY_PPAGE:
      return Ext(73);
    case KEY_NPAGE:
      return Ext(81);
    case KEY_HOME:
      return Ext(71);
    case KEY_END:
      return Ext(79);
    case KEY_IC:
      return Ext(82);
    case KEY_DC:
      return Ext(83);
    case KEY_BTAB:
      return Ext(15);
    case KEY_BACKSPACE:
      return "\x08";
    case KEY_ENTER:
      return "\r";
    case KEY_SLEFT:
      return Ext(75);  // Shift changes nothing on the PC keys
    case KEY_SRIGHT:
      return Ext(77);
    case KEY_SHOME:
      return Ext(71);
    case KEY_SEND:
      return Ext(79);
    case KEY_SDC:
      return Ext(83);
    case KEY_SIC:
      return Ext(82);
    case KEY_SPREVIOUS:
      return Ext(73);
    case KEY_SNEXT:
      return Ext(81);
    default:
      break;
  }
  for (const Variant& v : kVariants) {
    const size_t n = std::strlen(v.stem);
    if (name.size() == n + 1 && name.compare(0, n, v.stem) == 0) {
      if (name[n] == '5') return Ext(v.ctrl);
      if (name[n] == '3') return Ext(v.alt);
    }
  }
  return {};
}

std::string PcKeyFromChar(char32_t c) {
  if (c == 127) return "\x08";  // the Backspace key of most terminals
  if (c == 8) return "\x7f";    // Ctrl-Backspace
  if (c < 128) return std::string(1, static_cast<char>(c));
  for (int b = 128; b < 255; ++b) {
    if (Cp437ToUnicode(static_cast<uint8_t>(b)) == c) return std::string(1, static_cast<char>(b));
  }
  return {};
}

std::string PcAltKey(char32_t c) {
  if (c == 127 || c == 8) return Ext(14);
  if (c >= 'a' && c <= 'z') return Ext(kLetterScan[c - 'a']);
  if (c >= 'A' && c <= 'Z') return Ext(kLetterScan[c - 'A']);
  if (c >= '1' && c <= '9') return Ext(120 + static_cast<int>(c - '1'));
  if (c == '0') return Ext(129);
  return {};
}

std::string TerminalKeys::ReadKey(int timeoutMs) {
  if (!screen_.active()) return timeoutMs > 0 ? "\x1b" : "";
  const auto now = std::chrono::steady_clock::now();
  if (timeoutMs <= 0 && !throttle_.ShouldLook(now)) return {};
  bool found = false;
  std::string key = ReadFromTerminal(timeoutMs, found);
  throttle_.Looked(timeoutMs <= 0 ? now : std::chrono::steady_clock::now(), found);
  return key;
}

// One look (or wait) at the terminal; `found` tells whether it gave
// anything, a key without a PC form or a change of size included.
std::string TerminalKeys::ReadFromTerminal(int timeoutMs, bool& found) {
  wtimeout(stdscr, timeoutMs < 0 ? 0 : timeoutMs);
  wint_t ch = 0;
  const int got = wget_wch(stdscr, &ch);
  if (got == ERR) return {};
  found = true;
  if (got == KEY_CODE_YES) {
    if (ch == KEY_RESIZE) {
      screen_.Repaint();
      return {};
    }
    const char* name = keyname(static_cast<int>(ch));
    return PcKeyFromCode(static_cast<int>(ch), name != nullptr ? name : "");
  }
  if (ch != 27) return PcKeyFromChar(static_cast<char32_t>(ch));
  // Esc: ncurses has waited for a sequence it knows. Anything that came
  // with it at once belongs to it.
  wtimeout(stdscr, 0);
  wint_t next = 0;
  const int more = wget_wch(stdscr, &next);
  if (more == ERR) return "\x1b";
  if (more == KEY_CODE_YES) {
    const char* name = keyname(static_cast<int>(next));
    return PcKeyFromCode(static_cast<int>(next), name != nullptr ? name : "");
  }
  if (next == '[' || next == 'O') {
    // A sequence the terminal description does not know: drop it up to
    // its final byte.
    for (int i = 0; i < 16; ++i) {
      wint_t b = 0;
      if (wget_wch(stdscr, &b) != OK || (b >= 0x40 && b <= 0x7E)) break;
    }
    return {};
  }
  std::string alt = PcAltKey(static_cast<char32_t>(next));
  if (!alt.empty()) return alt;
  unget_wch(static_cast<wchar_t>(next));
  return "\x1b";
}

void TerminalKeys::Flush() {
  if (screen_.active()) flushinp();
}

}  // namespace hv
