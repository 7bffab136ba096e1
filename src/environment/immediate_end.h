// Ending the program at once, without the shutdown.
//
// The start-up readers of the passthru file and the printer driver end the
// program directly when their file is unusable: they show their lines on the
// plain screen and the program stops, handing nothing back. Library code
// never calls exit() itself; it throws ImmediateEnd, and main shows the
// lines once more on standard error (after giving the terminal back) and
// ends with the exit status the exception carries.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "environment/run_env.h"

namespace hv {

// The program's exit statuses when it ends by itself.
namespace exit_status {
inline constexpr int kNormal = 0;        // control could not be passed on after a normal run
inline constexpr int kAfterFatal = 1;    // the same, after a fatal error was reported
inline constexpr int kUnusableFile = 2;  // passthru file or printer driver unusable
}  // namespace exit_status

class ImmediateEnd : public std::runtime_error {
 public:
  ImmediateEnd(int exitStatus, std::vector<std::string> lines);
  int exitStatus() const { return exitStatus_; }
  // The lines that were shown, in order.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  int exitStatus_;
  std::vector<std::string> lines_;
};

// Writes each line on the grid at the cursor, the cursor going to column 1
// of the next row after each, as a plain screen prints; then throws
// ImmediateEnd with the exit status.
[[noreturn]] void EndImmediately(RunEnv& run, const std::vector<std::string>& lines,
                                 int exitStatus);

}  // namespace hv
