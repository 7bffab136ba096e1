// hvtool convert SRC DST: a genuine record-manager file to the engine's own
// format.
#include <iostream>

#include "apps/hvtool/commands.h"
#include "apps/hvtool/data/convert.h"
#include "apps/hvtool/progress_bar.h"
#include "apps/hvtool/stopping.h"

namespace hv::tool {

void AddConvertCommand(CLI::App& app, int& exitCode) {
  auto* cmd = app.add_subcommand(
      "convert", "Convert a genuine record-manager file to the engine's own format");
  // The callback runs when the command line is parsed, after this function has returned. The
  // option values are therefore shared pointers that the callback copies; exitCode is held by
  // reference and must outlive the parse.
  auto source = std::make_shared<std::string>();
  auto destination = std::make_shared<std::string>();
  auto replace = std::make_shared<bool>(false);
  cmd->add_option("SRC", *source, "The genuine file")->required();
  cmd->add_option("DST", *destination, "The engine file to write")->required();
  cmd->add_flag("--replace", *replace, "Replace DST when it exists");
  cmd->footer(
      "Examples:\n"
      "  hvtool convert OLD/PROPERTY.DAT DATA/PROPERTY.DAT\n"
      "  hvtool convert OLD/METERS.DAT DATA/METERS.DAT --replace");
  cmd->callback([source, destination, replace, &exitCode] {
    ProgressBar bar(StderrIsTerminal(), "converting");
    const ConvertOutcome out =
        ConvertGenuineFile(*source, *destination, *replace,
                           [&](int64_t done, int64_t total) { bar.Show(done, total); });
    // Cleared before anything else is printed, so that the messages do not land on the bar's line.
    bar.Clear();
    // A stopped conversion also has done false, so it must be told apart first to get its own line
    // and exit status.
    if (out.stoppedBy != 0) {
      std::cerr << StoppedLine("convert", out.stoppedBy, {}, {*destination}) << "\n";
      exitCode = StoppedExitStatus(out.stoppedBy);
      return;
    }
    if (!out.done) {
      std::cerr << "hvtool: convert: " << out.message << "\n";
      exitCode = 1;
      return;
    }
    std::cout << *source << ": " << out.records << " records converted to " << *destination << "\n";
    exitCode = 0;
  });
}

}  // namespace hv::tool
