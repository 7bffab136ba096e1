// hvtool: the companion for the people who run and test the suite.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "apps/hvtool/commands.h"
#include "apps/hvtool/export/connection_text.h"
#include "apps/hvtool/export/postgres_target.h"
#include "apps/hvtool/stopping.h"
#include "platform/build_version.h"
#include "platform/shell.h"

namespace {

// Gives every command of the tree a --version of its own.
void AddVersionFlags(CLI::App& app, const std::string& version) {
  app.set_version_flag("--version", version, "Show the version and the build's commit");
  for (CLI::App* sub : app.get_subcommands({})) AddVersionFlags(*sub, version);
}

// The subcommand a word names at this level of the tree, or null.
CLI::App* NamedSubcommand(CLI::App& app, const std::string& word) {
  for (CLI::App* sub : app.get_subcommands({}))
    if (sub->check_name(word)) return sub;
  return nullptr;
}

// An argument where a subcommand belongs that names none: "unknown
// subcommand" rather than CLI11's list of unexpected arguments. Returns the
// error line, or empty when the words are fine as far as this goes.
std::string UnknownSubcommand(CLI::App& app, int argc, char** argv) {
  CLI::App* level = &app;
  std::string path = "hvtool";
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.starts_with("-")) return "";
    CLI::App* sub = NamedSubcommand(*level, word);
    if (sub == nullptr) {
      // The text of the return, made once.
      // NOLINTNEXTLINE(performance-inefficient-string-concatenation)
      return "unknown subcommand \"" + word + "\" (\"" + path + " --help\" lists them)";
    }
    path.append(" ").append(word);
    if (sub->get_subcommands({}).empty()) return "";
    level = sub;
  }
  return "";
}

int RunTool(int argc, char** argv) {
  // A stop signal ends a command at a record boundary, its partial outputs
  // removed; a file grown past the size limit is a write error the command
  // reports, not the end of the process.
  hv::tool::CatchToolStopSignals();
  // No message shows a connection's password, whatever the user typed.
  hv::tool::PasswordMaskingBuffer maskedErrors(std::cerr.rdbuf());
  struct MaskedErrors {
    std::streambuf* original;
    explicit MaskedErrors(std::streambuf* masked) : original(std::cerr.rdbuf(masked)) {}
    ~MaskedErrors() { std::cerr.rdbuf(original); }
  } masked(&maskedErrors);
  CLI::App app{"hvtool: make, load, inspect, convert and export the suite's files", "hvtool"};
  app.require_subcommand(1);
  app.footer(
      "Examples:\n"
      "  hvtool demo suite --records 1000       a sample suite in suite/\n"
      "  hvtool tables suite/HV6CRET.FYL        the definitions of a dictionary\n"
      "  hvtool export suite/DATA --format csv  every data file as CSV beside it\n"
      "Run \"hvtool SUBCOMMAND --help\" for a subcommand's options and examples.");
  int exitCode = 0;
  hv::tool::AddMsgCommands(app, exitCode);
  hv::tool::AddDataCommands(app, exitCode);
  hv::tool::AddDemoCommand(app, exitCode);
  hv::tool::AddConvertCommand(app, exitCode);
  hv::tool::AddSalvageCommand(app, exitCode);
  hv::tool::AddExportCommand(app, exitCode, hv::tool::OpenPostgres);
  hv::tool::AddInfoCommands(app, exitCode);
  hv::tool::AddDescribeCommand(app, exitCode);
  AddVersionFlags(
      app, std::string("hvtool ") + hv::kVersionText + " (commit " + hv::BuildCommit() + ")");
  const std::string unknown = UnknownSubcommand(app, argc, argv);
  if (!unknown.empty()) {
    std::fprintf(stderr, "hvtool: %s\n", unknown.c_str());
    return 2;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // An argument CLI11 repeats may hold a connection's password.
    std::fprintf(stderr, "hvtool: %s\n", hv::tool::WithoutPasswords(e.what()).c_str());
    std::fprintf(stderr, "Run \"hvtool --help\" or \"hvtool SUBCOMMAND --help\" for more.\n");
    return 2;
  }
  // A stop that came where no loop looked for it: the command's outputs
  // are complete, but the run was still stopped.
  if (const int signal = hv::tool::StopSignal();
      signal != 0 && exitCode != hv::tool::StoppedExitStatus(signal)) {
    std::fprintf(stderr, "hvtool: stopped by %s\n", hv::SignalName(signal).c_str());
    exitCode = hv::tool::StoppedExitStatus(signal);
  }
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  // A failure no command handled (memory exhausted, a fault of the program)
  // ends the run with its reason and exit status 1, the outputs of the
  // command removed as their owners go, rather than an abort.
  try {
    return RunTool(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "hvtool: %s\n", hv::tool::WithoutPasswords(e.what()).c_str());
    return 1;
  }
}
