#include "dictionary/reader_progress.h"

#include "dictionary/options.h"

namespace hv {

void ShowReaderProgress(DataRun& run, const std::string& options, const std::string& fileName) {
  (void)run;
  (void)options;
  (void)fileName;
}

}  // namespace hv
