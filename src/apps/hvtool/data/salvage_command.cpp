// hvtool salvage DATA_FILE --output NEW_FILE, hvtool salvage DATA_DIR
// --output DIR: every intact record of damaged data files into new ones.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>

#include "apps/hvtool/commands.h"
#include "apps/hvtool/data/definition.h"
#include "apps/hvtool/data/salvage.h"
#include "engine/file_layout.h"

namespace hv::tool {
namespace {

// The options as parsed. Whether output names a file or a folder follows from what source turns
// out to be.
struct SalvageArgs {
  std::string source, output, dictionary, definition, passthru;
  bool keepDoubtful = false;
};

// Compares the last four characters without regard to case, so "meters.dat" counts as a data file
// too.
bool EndsWithDat(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  // The unsigned parameter matters: toupper is undefined for the negative values that a plain char
  // can have.
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return tail == ".DAT";
}

// The definition's layout when a dictionary is given: NAME, else the data
// file's base name. False with `error` when it cannot be read.
bool DefinitionLayout(const SalvageArgs& args, const std::string& file, engine::FileLayout& layout,
                      bool& have, std::string& error) {
  have = false;
  // No dictionary is not an error: the call succeeds with have false, and the salvage relies on
  // the layout in the file itself.
  if (args.dictionary.empty()) return true;
  std::string name = args.definition;
  // For DATA/METERS.DAT the name looked up is METERS.
  if (name.empty()) name = std::filesystem::path(file).stem().string();
  ToolRun t;
  if (!ReadDefinition(t, args.dictionary, name, error, args.passthru)) return false;
  // The definition is turned into the structure text that the engine parses, so the layout comes
  // out in the same form as one recovered from a file.
  const std::string structure = CreateStructure(t, 0);
  if (engine::ParseCreateStructure(structure.data(), structure.size(), layout) != 0) {
    error = "definition " + name + " gives no usable layout";
    return false;
  }
  have = true;
  return true;
}

int SalvageOne(const SalvageArgs& args, const std::string& file, const std::string& output) {
  // Declared here because the request holds only a pointer to it, which must stay valid until
  // SalvageFile returns.
  engine::FileLayout layout;
  bool have = false;
  std::string error;
  // A definition that was asked for but cannot be read stops this file before any salvage, with
  // the status for unreadable.
  if (!DefinitionLayout(args, file, layout, have, error)) {
    std::cerr << "hvtool: salvage: " << error << "\n";
    return 2;
  }
  SalvageRequest request;
  request.source = file;
  request.destination = output;
  request.definition = have ? &layout : nullptr;
  request.keepDoubtful = args.keepDoubtful;
  const SalvageResult result = SalvageFile(request);
  // The report is printed for every outcome, including a refusal, since in that case it may exist
  // nowhere else.
  std::cerr << result.report;
  if (!result.reportPath.empty()) std::cerr << "report: " << result.reportPath << "\n";
  return result.exitStatus;
}

int SalvageDirectory(const SalvageArgs& args) {
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(args.source, ec))
    if (entry.is_regular_file(ec) && EndsWithDat(entry.path().filename().string()))
      names.push_back(entry.path().filename().string());
  if (ec) {
    std::cerr << "hvtool: salvage: cannot list " << args.source << ": " << ec.message() << "\n";
    return 2;
  }
  // Directory listing has no fixed order; sorting makes the files and their reports come out the
  // same way on each run.
  std::sort(names.begin(), names.end());
  // The folder is made before the comparison below, which needs existing paths to tell whether two
  // names lead to the same folder.
  std::filesystem::create_directories(args.output, ec);
  if (std::filesystem::equivalent(args.source, args.output, ec)) {
    std::cerr << "hvtool: salvage: the output folder must not be the data folder\n";
    return 2;
  }
  // Keeps the highest status, so one unreadable file among good ones gives 2 while the others are
  // still salvaged.
  int worst = 0;
  for (const std::string& name : names)
    worst = std::max(worst, SalvageOne(args, args.source + "/" + name, args.output + "/" + name));
  if (names.empty())
    std::cerr << "hvtool: salvage: no data files (*.DAT) in " << args.source << "\n";
  // A folder without data files counts as a failure, not as a salvage that lost nothing.
  return names.empty() ? 2 : worst;
}

}  // namespace

void AddSalvageCommand(CLI::App& app, int& exitCode) {
  auto* cmd = app.add_subcommand(
      "salvage", "Every intact record of a damaged data file into a new engine data file");
  // The callback runs during parsing, after this function has returned, so the options live in a
  // shared object of which the callback holds a copy. exitCode is held by reference and must
  // outlive the parse.
  auto args = std::make_shared<SalvageArgs>();
  cmd->add_option("DATA", args->source, "The damaged data file, or a folder of them")->required();
  cmd->add_option("--output", args->output, "The new data file (a folder for a folder)")
      ->required();
  cmd->add_option("--dictionary", args->dictionary,
                  "The dictionary whose definition gives the layout when the file's is lost");
  cmd->add_option("--definition", args->definition,
                  "The definition's name (default: the data file's base name)");
  cmd->add_flag("--keep-doubtful", args->keepDoubtful,
                "Keep records a check failed on (left out by default)");
  AddPassthruOption(*cmd, args->passthru);
  cmd->footer(
      "Writes NEW_FILE and its report NEW_FILE.salvage.txt (also shown here); records that\n"
      "repeat a key without duplicates go to NEW_FILE.duplicates. The damaged file is only\n"
      "read. Exit status: 0 nothing lost, 1 records lost or in doubt, 2 not readable.\n"
      "Examples:\n"
      "  hvtool salvage DATA/METERS.DAT --output SAVED/METERS.DAT\n"
      "  hvtool salvage DATA --output SAVED\n"
      "  hvtool salvage OLD/METERS.DAT --output METERS.DAT --dictionary HV6CRET.FYL");
  cmd->callback([args, &exitCode] {
    // A definition name is looked up only in a dictionary; alone it would have no effect, so it is
    // refused.
    if (!args->definition.empty() && args->dictionary.empty()) {
      std::cerr << "hvtool: salvage: --definition needs --dictionary\n";
      exitCode = 2;
      return;
    }
    std::error_code ec;
    // A source that does not exist is no directory either and goes on to SalvageOne, where the
    // path check reports it.
    if (std::filesystem::is_directory(args->source, ec)) {
      exitCode = SalvageDirectory(*args);
      return;
    }
    // The new file's folder is made when missing (SAVED/METERS.DAT).
    const std::filesystem::path parent = std::filesystem::path(args->output).parent_path();
    // A bare file name has an empty parent, and there is no folder to make.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    exitCode = SalvageOne(*args, args->source, args->output);
  });
}

}  // namespace hv::tool
