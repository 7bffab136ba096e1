#include "export/start_screen.h"

namespace hv {
namespace {

void WriteAt(Run& run, int row, int col, const std::string& text) {
  run.grid.cursorRow = row;
  run.grid.cursorCol = col < 1 ? 1 : col;
  run.grid.Write(text);
}

int Centred(const std::string& text) { return 40 - static_cast<int>(text.size()) / 2; }
int RightAligned(const std::string& text) { return 79 - static_cast<int>(text.size()); }

}  // namespace

// Plain grid writes of the heading texts, until the screen primitives draw
// the framed heading.
void ShowStartScreen(Run& run) {
  const PassParams& p = run.pass;
  run.grid.Clear();
  WriteAt(run, 1, Centred(p.Get(4)), p.Get(4));
  WriteAt(run, 2, 3, p.Get(7));
  WriteAt(run, 2, Centred(p.Get(0)), p.Get(0));
  WriteAt(run, 2, RightAligned(p.Get(1)), p.Get(1));
  WriteAt(run, 3, 3, run.values.versionText);
  WriteAt(run, 3, Centred(run.values.programTitle), run.values.programTitle);
  WriteAt(run, 3, RightAligned(run.values.siteName), run.values.siteName);
  WriteAt(run, 6, 1, "Writing ASCII files, do not disturb...");
  run.os.presenter.Present(run.grid, true);
}

}  // namespace hv
