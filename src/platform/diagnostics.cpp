/*
 * Writes diagnostic text to standard error by its length, so no terminating zero is needed.
 */
#include "platform/diagnostics.h"

#include <cstdio>

namespace hv {

void StandardErrorDiagnostics::Write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace hv
