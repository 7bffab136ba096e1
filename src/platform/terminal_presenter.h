// The screen grid on a real terminal, through ncursesw.
//
// Code page 437 characters are drawn as their Unicode glyphs, the sixteen
// colours as the terminal's (bright foregrounds as bold where it has only
// eight), blink as blink. Only cells that changed since the last present
// are sent. A present that is not forced is skipped when the last one was
// less than a thirtieth of a second ago, so a busy loop can present after
// every step. A terminal smaller than 80x25 shows the part that fits.
//
// The terminal is given back (Restore) on every way out: by the program's
// own end, by the destructor, and on SIGINT, SIGTERM, SIGHUP, SIGQUIT and
// SIGABRT, whose handlers restore it and then let the signal take its default
// course; a signal the program already handles (hvexport's stop signals,
// Shell::CatchStopSignals) is left to it.
#pragma once

#include <array>
#include <bitset>
#include <chrono>
#include <memory>

#include "platform/coarse_clock.h"
#include "platform/presenter.h"

namespace hv {

class TerminalPresenter : public Presenter {
 public:
  // Takes the terminal on standard input and output over; null, with the
  // terminal untouched, when it cannot be used. Without `colours` the
  // attributes become bold and reverse video.
  static std::unique_ptr<TerminalPresenter> Open(bool colours);
  ~TerminalPresenter() override;
  TerminalPresenter(const TerminalPresenter&) = delete;
  TerminalPresenter& operator=(const TerminalPresenter&) = delete;

  void Present(const ScreenGrid& grid, bool force) override;
  bool Due() const override;
  void Restore() override;
  // Draws everything again from the last grid presented (after the
  // terminal changed its size, for one).
  void Repaint();
  bool active() const { return active_; }

 private:
  TerminalPresenter() = default;
  void Start(bool colours);
  void DrawCell(int row, int col, const Cell& cell);
  void PlaceCursor(const ScreenGrid& grid);
  short PairFor(int fg, int bg);

  bool active_ = false;
  bool colours_ = false;
  bool sixteen_ = false;  // the terminal has sixteen colours and the pairs for them
  std::bitset<129> pairMade_;
  std::array<std::array<Cell, ScreenGrid::kCols>, ScreenGrid::kRows> shown_{};
  bool valid_ = false;  // shown_ is what the terminal holds
  int lines_ = 0, cols_ = 0;
  ScreenGrid lastGrid_;                      // the grid last presented, for Repaint
  CoarseClock::time_point last_{};           // read record after record by Due: the cheap clock
  mutable EverySixteenthAsking dueAskings_;  // when Due reads the clock
};

// The curses colour number of a PC colour 0-7.
int CursesColour(int pcColour);

}  // namespace hv
