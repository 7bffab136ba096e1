/*
 * Draws the screen header and the progress line, each only if its option digit asks for it.
 */
#include "dictionary/reader_progress.h"

#include "dictionary/options.h"
#include "screen/primitives.h"
#include "screen/print_marked.h"
#include "screen/screen_header.h"

namespace hv {

void ShowReaderProgress(DataRun& run, const std::string& options, const std::string& fileName) {
  // OptionDigit checks no range, so the options must already be normalised here.
  if (OptionDigit(options, 1) == '1') DrawScreenHeader(run);
  if (OptionDigit(options, 2) == '1') {
    ClearToLineEnd(run.grid, 24, 1);
    PrintMarked(run, 24, 1, "Reading file dictionary: " + fileName + std::string(10, ' '));
  }
}

}  // namespace hv
