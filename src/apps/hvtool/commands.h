// The subcommands of hvtool, one registration function per group. Each adds
// its subcommands to the app and sets what they run; a subcommand's run
// stores its exit code (0 done, 1 failed, 2 usage) in `exitCode`.
#pragma once

#include <CLI/CLI.hpp>

#include "apps/hvtool/export/database_target.h"

namespace hv::tool {

void AddMsgCommands(CLI::App& app, int& exitCode);     // msg build, msg dump
void AddDataCommands(CLI::App& app, int& exitCode);    // create, load, dump
void AddDemoCommand(CLI::App& app, int& exitCode);     // demo
void AddConvertCommand(CLI::App& app, int& exitCode);  // convert
void AddSalvageCommand(CLI::App& app, int& exitCode);  // salvage
// export; postgres opens the target of --format postgres.
void AddExportCommand(CLI::App& app, int& exitCode, const DatabaseOpener& postgres);
void AddInfoCommands(CLI::App& app, int& exitCode);     // tables, count, schema
void AddDescribeCommand(CLI::App& app, int& exitCode);  // describe

// The --passthru option of a command that reads a dictionary.
void AddPassthruOption(CLI::App& command, std::string& passthru);

}  // namespace hv::tool
