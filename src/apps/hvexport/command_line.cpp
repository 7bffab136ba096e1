/*
 * Turns the argument list into a CommandLineAnswer and prints nothing itself: the texts for both
 * output streams and the exit status go back to the caller.
 */
#include "apps/hvexport/command_line.h"

#include "platform/build_version.h"

namespace hv {

namespace {

std::string HelpText() {
  return "Usage: hvexport [--help | --version]\n"
         "\n"
         "Exports every known data file of the suite's data directory to a text\n"
         "file beside it (NAME.TXT: a header line of field names, then a line per\n"
         "record in the order of key 0, a tab after every column, CR LF line ends).\n"
         "Started by the suite's menu without arguments; everything it needs comes\n"
         "from the hand-over variables (HV_HOME_DIR, HV_RETURN_DIR,\n"
         "HV_RETURN_PROGRAM, HV_PROGRAM_TITLE, HV_PROGRAM_PATH, HV_DRIVER_NAME,\n"
         "HV_DEVICE_NAME), the passthru file HVPASS in the current directory (line 7:\n"
         "the data directory), the printer driver, COLORS.DAT, the dictionary\n"
         "HV6CRET.FYL and the message file HVHELP.DAT.\n"
         "HV_SCREEN=headless runs it without a terminal (messages on standard\n"
         "error).\n"
         "\n"
         "  --help     show this text and end\n"
         "  --version  show the version and the build's commit and end\n"
         "\n"
         "For exports in other formats (CSV, JSON Lines, SQL, SQLite) see hvtool export.\n";
}

}  // namespace

CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& args) {
  CommandLineAnswer answer;
  if (args.empty()) return answer;
  // From here on no path runs the export; the branches only choose between an answer with status 0
  // and a refusal with 2.
  answer.runExport = false;
  // The size test makes an option count only when it stands alone: {"--help", "--version"} matches
  // neither branch and is refused.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    answer.out = HelpText();
  } else if (args.size() == 1 && args[0] == "--version") {
    answer.out = std::string("hvexport ") + kVersionText + " (commit " + BuildCommit() + ")\n";
  } else {
    answer.exitStatus = 2;
    // Names the first argument even when a later one is the stray: {"--version", "x"} reports
    // "--version". The early return for an empty list guarantees that args[0] exists.
    answer.err = "hvexport: unexpected argument \"" + args[0] +
                 "\": the program takes none (see hvexport --help)\n";
  }
  return answer;
}

}  // namespace hv
