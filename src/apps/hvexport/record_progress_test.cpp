/*
 * Checks the progress text alone, without a run or a screen, by comparing it with a bar assembled
 * cell by cell.
 */
#include "apps/hvexport/record_progress.h"

#include <gtest/gtest.h>

namespace hv {
namespace {

const std::string kFull(1, static_cast<char>(219));
const std::string kLight(1, static_cast<char>(176));

std::string Cells(int full, int light) {
  std::string text;
  for (int k = 0; k < full; ++k) text += kFull;
  for (int k = 0; k < light; ++k) text += kLight;
  return text;
}

// The hv:: in the call is needed: this helper hides the three-argument function of the same name,
// so an unqualified call would not compile.
std::string RecordProgressText(int64_t done, int64_t total) {
  std::string text;
  hv::RecordProgressText(done, total, text);
  return text;
}

TEST(RecordProgress, ABarAndTheCounts) {
  EXPECT_EQ(RecordProgressText(0, 3), Cells(0, 40) + "  0 of 3 records");
  EXPECT_EQ(RecordProgressText(1, 4), Cells(10, 30) + "  1 of 4 records");
  EXPECT_EQ(RecordProgressText(3, 3), Cells(40, 0) + "  3 of 3 records");
  // More records than the file held when the walk began: the bar stays full.
  EXPECT_EQ(RecordProgressText(5, 3), Cells(40, 0) + "  5 of 3 records");
  // A zero total skips the division, the bar and its two spaces.
  EXPECT_EQ(RecordProgressText(0, 0), "0 of 0 records");
}

}  // namespace
}  // namespace hv
