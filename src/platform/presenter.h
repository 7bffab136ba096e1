// Shows the screen grid somewhere.
//
// The terminal presenter draws it with ncursesw; the headless presenter
// draws nothing. Present is cheap to call often: a presenter may skip a call
// that comes too soon after the last one unless `force` is set (before every
// key wait and at exit).
#pragma once

#include "platform/screen_grid.h"

namespace hv {

class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual void Present(const ScreenGrid& grid, bool force) = 0;
  // Whether a Present without force would draw now, for a caller that
  // changes the grid far more often than it is drawn.
  virtual bool Due() const { return true; }
  // Gives the terminal back (normal mode, cursor shown). Safe to call twice.
  virtual void Restore() {}
  // Lends the terminal to another program that runs while this one waits
  // (normal mode, as the shell had it), and takes it back afterwards; the
  // next Present after Resume redraws the whole grid.
  virtual void Suspend() {}
  virtual void Resume() {}
};

class HeadlessPresenter : public Presenter {
 public:
  void Present(const ScreenGrid&, bool) override {}
  bool Due() const override { return false; }
};

}  // namespace hv
