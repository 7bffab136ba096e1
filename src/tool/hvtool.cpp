// hvtool: the companion for the people who run and test the suite.
#include <CLI/CLI.hpp>

#include "tool/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"hvtool: make, load, inspect and convert the suite's files"};
  app.require_subcommand(1);
  int exitCode = 0;
  hv::tool::AddMsgCommands(app, exitCode);
  hv::tool::AddDataCommands(app, exitCode);
  hv::tool::AddDemoCommand(app, exitCode);
  hv::tool::AddConvertCommand(app, exitCode);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int rc = app.exit(e);
    return rc == 0 ? 0 : 2;
  }
  return exitCode;
}
