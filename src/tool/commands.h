// The subcommands of hvtool, one registration function per group. Each adds
// its subcommands to the app and sets what they run; a subcommand's run
// stores its exit code (0 done, 1 failed, 2 usage) in `exitCode`.
#pragma once

#include <CLI/CLI.hpp>

namespace hv::tool {

void AddMsgCommands(CLI::App& app, int& exitCode);     // msg build, msg dump
void AddDataCommands(CLI::App& app, int& exitCode);    // create, load, dump
void AddDemoCommand(CLI::App& app, int& exitCode);     // demo
void AddConvertCommand(CLI::App& app, int& exitCode);  // convert
void AddSalvageCommand(CLI::App& app, int& exitCode);  // salvage
void AddExportCommand(CLI::App& app, int& exitCode);   // export
void AddInfoCommands(CLI::App& app, int& exitCode);    // tables, count, schema

// The --passthru option of a command that reads a dictionary.
void AddPassthruOption(CLI::App& command, std::string& passthru);

}  // namespace hv::tool
