/*
 * Looks up the terminal's colour count in terminfo and releases the entry again.
 */
#include "platform/terminal_caps.h"

#include <curses.h>
#include <term.h>

namespace hv {

bool TerminalShowsColours(int fd) {
  int error = 0;
  if (setupterm(nullptr, fd, &error) != OK) return false;
  const int colours = tigetnum(const_cast<char*>("colors"));
  del_curterm(cur_term);
  // tigetnum gives a negative number when the count is absent, which reads as no colours.
  return colours >= 8;
}

}  // namespace hv
