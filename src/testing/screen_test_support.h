// A screen run for tests: fake platform, colour sets 1 and 2 in the driver
// codes (set 1 selected), and helpers that read the grid back.
#pragma once

#include <string>

#include "environment/colour_sets.h"
#include "screen/screen_run.h"
#include "testing/fakes.h"

namespace hv::testing {

// Set 1: normal 7 on 1, highlight 14 on 4, accent 3, bold 15.
// Set 2: normal 0 on 7, highlight 15 on 2, accent 5, bold 11.
inline const std::string kSet1("\x07\x01\x0E\x04\x03\x0F", 6);
inline const std::string kSet2("\x00\x07\x0F\x02\x05\x0B", 6);

struct ScreenFixture {
  ScreenFixture() {
    run.env.driver.codes[2] = kSet1;
    run.env.driver.codes[4] = kSet2;
    SelectColourSet(run.env, 1);
  }
  // The characters of columns from..to of a row.
  std::string Text(int row, int from = 1, int to = 80) const {
    return run.env.grid.RowText(row).substr(static_cast<size_t>(from - 1),
                                            static_cast<size_t>(to - from + 1));
  }
  // The attribute hex pairs of columns from..to of a row.
  std::string Attrs(int row, int from = 1, int to = 80) const {
    return run.env.grid.RowAttrs(row).substr(static_cast<size_t>(2 * (from - 1)),
                                             static_cast<size_t>(2 * (to - from + 1)));
  }
  // Fills every cell with one character in attribute 0x70.
  void Fill(char c) {
    for (int r = 1; r <= 25; ++r)
      for (int col = 1; col <= 80; ++col)
        run.env.grid.At(r, col) = Cell{static_cast<uint8_t>(c), 0x70};
  }
  // A repeated attribute pair, for comparing with Attrs.
  static std::string Repeat(const std::string& pair, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += pair;
    return s;
  }

  TestPlatform tp;
  RunEnv env{tp.platform};
  ScreenRun run{env};
};

}  // namespace hv::testing
