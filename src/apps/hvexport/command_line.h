// The export's command line. The program is started by the menu without
// arguments; --help and --version answer and end before anything of the
// suite is read, and any other argument is refused, so that a mistyped
// option never runs a whole export.
#pragma once

#include <string>
#include <vector>

namespace hv {

struct CommandLineAnswer {
  bool runExport = true;  // no arguments: the export runs
  int exitStatus = 0;     // when it does not
  std::string out;        // for standard output
  std::string err;        // for standard error
};

// What the program does with its arguments (argv[1] onwards).
CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& args);

}  // namespace hv
