/*
 * Turns a set number into six colour roles and applies the normal pair to the grid.
 */
#include "environment/colour_sets.h"

namespace hv {

void SelectColourSet(RunEnv& run, int16_t n) {
  run.currentSet = n;
  const int entry = n == 2 ? 4 : n == 3 ? 5 : 2;
  const std::string& set = run.driver.codes[static_cast<size_t>(entry)];
  // The set number has already changed, even when the entry is too short.
  if (set.size() < 6) return;
  auto role = [&](size_t k) { return static_cast<int16_t>(static_cast<unsigned char>(set[k])); };
  run.colours = ColourRoles{role(0), role(1), role(2), role(3), role(4), role(5)};
  run.grid.fg = run.colours.normalFg;
  run.grid.bg = run.colours.normalBg;
}

}  // namespace hv
