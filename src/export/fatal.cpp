#include "export/fatal.h"

#include <cstdio>

namespace hv {

// A plain report on standard error until the error dialog and the error
// report are in place.
void HandleFatalError(Run& run, const FatalError& error) {
  run.fatalReported = true;
  std::fprintf(stderr, "Error#: %d at line %d\n", error.number(), error.line());
}

}  // namespace hv
