/*
 * Draws the heading and the wait line into the grid first, then presents both together.
 */
#include "apps/hvexport/start_screen.h"

#include "screen/print_marked.h"
#include "screen/screen_header.h"

namespace hv {

void ShowStartScreen(Run& run) {
  ApplyScreenFlags(run.env, "1000", 6, 1);
  PrintMarked(run.env, 6, 1, "Writing ASCII files, do not disturb...");
  run.env.os.presenter.Present(run.env.grid, true);
}

}  // namespace hv
