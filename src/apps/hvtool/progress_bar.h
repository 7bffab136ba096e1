// A progress bar on standard error for hvtool's long work: the records
// done, the records in all, the rate and the time left, redrawn in place a
// few times a second and erased at the end. Off (nothing written) when
// standard error is not a terminal: the commands then say one line per file
// at its end.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/diagnostics.h"

namespace hv::tool {

// The bar's text for a terminal of `width` columns, without the line's
// start and erase codes: "LABEL [=====     ]  1,234 of 10,000 records,
// 5,678/s, 0:02 left". total 0: no bar and no time left.
std::string ProgressText(const std::string& label, int64_t done, int64_t total, double seconds,
                         int width);

class ProgressBar {
 public:
  // The bar goes to the diagnostic lines (standard error), or to out.
  ProgressBar(bool enabled, std::string label) : ProgressBar(enabled, std::move(label), own_) {}
  ProgressBar(bool enabled, std::string label, Diagnostics& out);
  ~ProgressBar() { Clear(); }
  // Redraws at most every 200 ms.
  void Show(int64_t done, int64_t total);
  // Erases the bar, when one is shown.
  void Clear();

 private:
  bool enabled_;
  std::string label_;
  StandardErrorDiagnostics own_;
  Diagnostics& out_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point shown_{};
  bool visible_ = false;
};

// True when standard error is a terminal.
bool StderrIsTerminal();

}  // namespace hv::tool
