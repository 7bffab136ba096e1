#include "apps/hvexport/start_screen.h"

#include "screen/print_marked.h"
#include "screen/screen_header.h"

namespace hv {

void ShowStartScreen(Run& run) {
  ApplyScreenFlags(run, "1000", 6, 1);
  PrintMarked(run, 6, 1, "Writing ASCII files, do not disturb...");
  run.os.presenter.Present(run.grid, true);
}

}  // namespace hv
