// Where the program's diagnostic lines go: the lines a headless dialog
// writes, the export's per-file summaries, the fatal-error report and the
// note that control could not be passed on. The programs write them to
// standard error; tests record them.
#pragma once

#include <string>
#include <string_view>

namespace hv {

class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  // Writes the bytes as they are: whole lines, each ended by "\n" (or a
  // progress bar redrawn in place on a terminal).
  virtual void Write(std::string_view text) = 0;
  // Writes one line and its "\n".
  void WriteLine(std::string_view line) {
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line).push_back('\n');
    Write(text);
  }
};

// Standard error, flushed after every write so that the lines keep their
// order with anything else the process writes there.
class StandardErrorDiagnostics : public Diagnostics {
 public:
  void Write(std::string_view text) override;
};

}  // namespace hv
