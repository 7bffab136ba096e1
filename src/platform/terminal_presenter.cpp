#include "platform/terminal_presenter.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"

namespace hv {
namespace {

constexpr auto kMinGap = std::chrono::milliseconds(33);
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

// Gives the terminal back and lets the signal do what it would have done.
extern "C" void RestoreOnSignal(int sig) {
  if (!isendwin()) endwin();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void CatchSignals(bool on) {
  for (int sig : kSignals) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    // A signal the caller chose to ignore stays ignored, and one the program
    // handles itself (it then restores the terminal on its own way out)
    // stays handled.
    if (now.sa_handler == SIG_IGN) continue;
    if (on ? now.sa_handler != SIG_DFL : now.sa_handler != RestoreOnSignal) continue;
    struct sigaction act {};
    act.sa_handler = on ? RestoreOnSignal : SIG_DFL;
    sigemptyset(&act.sa_mask);
    sigaction(sig, &act, nullptr);
  }
}

// ncursesw draws Unicode only under a UTF-8 character type; a terminal
// under the plain C locale gets the UTF-8 one.
void UseUtf8() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

int CursesColour(int pcColour) {
  static constexpr int kMap[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  return kMap[pcColour & 7];
}

std::unique_ptr<TerminalPresenter> TerminalPresenter::Open(bool colours) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return nullptr;
  UseUtf8();
  if (newterm(nullptr, stdout, stdin) == nullptr) return nullptr;
  std::unique_ptr<TerminalPresenter> p(new TerminalPresenter);
  p->Start(colours);
  return p;
}

void TerminalPresenter::Start(bool colours) {
  raw();
  noecho();
  nonl();
  // The key source decodes the terminal's sequences itself (KeyDecoder):
  // ncurses hands over the characters as they come, and the terminal stays
  // in its normal cursor-key mode.
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  curs_set(0);
  colours_ = colours && has_colors() && start_color() == OK && COLORS >= 8 && COLOR_PAIRS >= 65;
  sixteen_ = colours_ && COLORS >= 16 && COLOR_PAIRS >= 129;
  CatchSignals(true);
  active_ = true;
}

TerminalPresenter::~TerminalPresenter() { Restore(); }

void TerminalPresenter::Restore() {
  if (!active_) return;
  active_ = false;
  curs_set(1);
  endwin();
  CatchSignals(false);
}

short TerminalPresenter::PairFor(int fg, int bg) {
  const int f = sixteen_ ? fg & 15 : fg & 7;
  const int pair = 1 + f * 8 + (bg & 7);
  if (!pairMade_[static_cast<size_t>(pair)]) {
    const int cf = CursesColour(f) + ((f & 8) != 0 ? 8 : 0);
    init_pair(static_cast<short>(pair), static_cast<short>(cf),
              static_cast<short>(CursesColour(bg)));
    pairMade_[static_cast<size_t>(pair)] = true;
  }
  return static_cast<short>(pair);
}

void TerminalPresenter::DrawCell(int row, int col, const Cell& cell) {
  const int fg = cell.attr & 0x0F;
  const int bg = (cell.attr >> 4) & 0x07;
  attr_t attrs = (cell.attr & 0x80) != 0 ? A_BLINK : A_NORMAL;
  short pair = 0;
  if (colours_) {
    pair = PairFor(fg, bg);
    if (!sixteen_ && fg >= 8) attrs |= A_BOLD;
  } else {
    if (fg >= 8) attrs |= A_BOLD;
    if (bg > (fg & 7)) attrs |= A_REVERSE;
  }
  const wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, row - 1, col - 1, &cc);
}

void TerminalPresenter::PlaceCursor(const ScreenGrid& grid) {
  const int row = grid.cursorRow, col = grid.cursorCol;
  const bool inside = row >= 1 && row <= std::min(LINES, static_cast<int>(ScreenGrid::kRows)) &&
                      col >= 1 && col <= std::min(COLS, static_cast<int>(ScreenGrid::kCols));
  if (grid.cursorVisible && inside) {
    curs_set(grid.cursorStart == 0 ? 2 : 1);  // a cursor from scan line 0 is a block
    wmove(stdscr, row - 1, col - 1);
  } else {
    curs_set(0);
  }
}

bool TerminalPresenter::Due() const {
  if (!active_ || !dueAskings_.Reached()) return false;
  return CoarseClock::now() - last_ >= kMinGap;
}

void TerminalPresenter::Present(const ScreenGrid& grid, bool force) {
  if (!active_) return;
  const auto now = CoarseClock::now();
  if (!force && now - last_ < kMinGap) return;
  last_ = now;
  lastGrid_ = grid;
  if (LINES != lines_ || COLS != cols_) valid_ = false;
  if (!valid_) werase(stdscr);
  const int rows = std::min(LINES, static_cast<int>(ScreenGrid::kRows));
  const int cols = std::min(COLS, static_cast<int>(ScreenGrid::kCols));
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      const Cell& cell = grid.At(r, c);
      Cell& shown = shown_[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)];
      if (valid_ && cell == shown) continue;
      DrawCell(r, c, cell);
      shown = cell;
    }
  }
  valid_ = true;
  lines_ = LINES;
  cols_ = COLS;
  PlaceCursor(grid);
  wrefresh(stdscr);
}

void TerminalPresenter::Repaint() {
  if (!active_) return;
  valid_ = false;
  clearok(stdscr, TRUE);
  const ScreenGrid copy = lastGrid_;
  Present(copy, true);
}

}  // namespace hv
