/*
 * Blocks until a key arrives, and builds a one-line prompt on that wait.
 */
#include "screen/key_wait.h"

#include "environment/codes.h"
#include "screen/primitives.h"
#include "screen/print_marked.h"

namespace hv {

std::string WaitKey(ScreenRun& run) {
  run.env.grid.cursorVisible = true;
  for (;;) {
    run.env.os.presenter.Present(run.env.grid, true);
    // An empty text means the slice ended without a key, so the read repeats without limit.
    std::string k;
    while (k.empty()) k = run.env.os.keys.ReadKey(kKeySliceMs);
    if (k == key::kF9) {
      if (run.selectOutputDevice) run.selectOutputDevice(run);
      // Goes back to Present, so grid changes made by the selection show before the next read.
      continue;
    }
    run.env.grid.cursorVisible = false;
    return k;
  }
}

void AskQuitOrContinue(ScreenRun& run, int16_t row, int16_t col, std::string& answer) {
  PrintMarked(run.env, row, col,
              "Press " + keyname::kQuit + " to quit or " + keyname::kAnyOtherKey + " to continue ");
  const std::string k = WaitKey(run);
  ClearToLineEnd(run.env.grid, row, col);
  answer = k == key::kEsc ? "Y" : "N";
}

}  // namespace hv
