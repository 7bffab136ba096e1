/*
 * Builds the progress text in the caller's buffer and puts it on the grid for selected counts
 * only. ShowRecordProgress decides whether a redraw is due before any text is made; it does not
 * present the grid itself.
 */
#include "apps/hvexport/record_progress.h"

#include <algorithm>
#include <charconv>

#include "screen/primitives.h"
#include "screen/print_marked.h"

namespace hv {

namespace {

void AppendNumber(int64_t n, std::string& out) {
  char digits[24];
  const auto done = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, done.ptr);
}

}  // namespace

void RecordProgressText(int64_t done, int64_t total, std::string& text) {
  constexpr int kCells = 40;
  constexpr char kFull = static_cast<char>(219);   // full block
  constexpr char kLight = static_cast<char>(176);  // light shade
  text.clear();
  if (total > 0) {
    // Rounds down: 1 of 4 gives 10 full cells. 5 of 3 would give 66; the clamp to 40 keeps kCells
    // - full from going negative.
    const int64_t full = std::clamp<int64_t>(done * kCells / total, 0, kCells);
    text.append(static_cast<size_t>(full), kFull);
    text.append(static_cast<size_t>(kCells - full), kLight);
    text += "  ";
  }
  AppendNumber(done, text);
  text += " of ";
  AppendNumber(total, text);
  text += " records";
}

void ShowRecordProgress(Run& run, int64_t done, int64_t total, std::string& text, bool force) {
  // With 130 records the row is drawn at 1, 64, 128 and 130.
  if (!force && done != 1 && done != total && done % 64 != 0) return;
  RecordProgressText(done, total, text);
  ClearToLineEnd(run.env.grid, kProgressRow, 1);
  PrintMarked(run.env, kProgressRow, 1, text);
}

}  // namespace hv
