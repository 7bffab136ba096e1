/*
 * Shows the closing lines on the grid, then throws them with the exit status for the caller to
 * finish the program.
 */
#include "environment/immediate_end.h"

namespace hv {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += (all.empty() ? "" : "\n") + l;
  return all;
}

}  // namespace

ImmediateEnd::ImmediateEnd(int exitStatus, std::vector<std::string> lines)
    : std::runtime_error(Joined(lines)), exitStatus_(exitStatus), lines_(std::move(lines)) {}

void EndImmediately(RunEnv& run, const std::vector<std::string>& lines, int exitStatus) {
  for (const auto& line : lines) {
    run.grid.Write(line);
    // On the last row the cursor stays there, so further lines start again at its first column.
    if (run.grid.cursorRow < ScreenGrid::kRows) ++run.grid.cursorRow;
    run.grid.cursorCol = 1;
  }
  run.os.presenter.Present(run.grid, true);
  throw ImmediateEnd(exitStatus, lines);
}

}  // namespace hv
