// Registration of create, load and dump, and the create command.
#include "tool/data_commands.h"

#include <fstream>
#include <iostream>
#include <memory>

#include "platform/record_codes.h"
#include "tool/commands.h"
#include "tool/definition.h"

namespace hv::tool {

// Returns the exit code: 0 when the file was created, 1 after a message on err. A recordLength of
// 0 means that none was given.
int RunCreate(const std::string& dict, const std::string& name, const std::string& file,
              int recordLength, std::ostream& out, std::ostream& err) {
  ToolRun t;
  std::string error;
  // The path is checked first, so the dictionary is not read for a file name that cannot be used.
  // Whichever check fails leaves its reason in error.
  if (!UsablePath(file, error) || !ReadDefinition(t, dict, name, error)) {
    err << "hvtool create: " << error << "\n";
    return 1;
  }
  const int16_t status =
      CreateFile(t, file, CreateStructure(t, static_cast<int16_t>(recordLength)));
  if (status != status::kOk) {
    err << "hvtool create: " << file << " could not be created (status " << status
        << (status == status::kFileExists ? ": the file exists" : "") << ")\n";
    return 1;
  }
  out << "created " << file << "\n";
  return 0;
}

// The callbacks run when the app parses its command line, after this function has returned. They
// share ownership of the options but hold exitCode by reference, so the caller must keep it alive
// until then.
void AddDataCommands(CLI::App& app, int& exitCode) {
  // One object serves all three commands. The default recordLength of 0 lies outside the range
  // accepted below, so it can only mean that the option was not given.
  struct Options {
    std::string dict, name, file, format = "tsv", input;
    int recordLength = 0;
    int key = 0;
    bool hex = false;
  };
  auto o = std::make_shared<Options>();
  // The upper limit is the largest int16_t, which keeps the cast in RunCreate from changing the
  // value.
  const auto recordLengthCheck = CLI::Range(1, 32767);

  CLI::App* create = app.add_subcommand("create", "Create an empty data file from a definition");
  create->add_option("DICT", o->dict, "The dictionary file")->required();
  create->add_option("NAME", o->name, "The name of the definition")->required();
  create->add_option("FILE", o->file, "The data file to create")->required();
  create->add_option("--record-length", o->recordLength, "Record length instead of the defined one")
      ->check(recordLengthCheck);
  create->callback([o, &exitCode] {
    exitCode = RunCreate(o->dict, o->name, o->file, o->recordLength, std::cout, std::cerr);
  });

  CLI::App* load = app.add_subcommand("load", "Insert records into a data file (all or nothing)");
  load->add_option("DICT", o->dict, "The dictionary file")->required();
  load->add_option("NAME", o->name, "The name of the definition")->required();
  load->add_option("FILE", o->file, "The data file; created when missing")->required();
  load->add_option("INPUT", o->input, "The records (standard input when not given)");
  load->add_option("--format", o->format, "tsv: the export's text; hex: a record a line")
      ->check(CLI::IsMember({"tsv", "hex"}));
  load->add_option("--record-length", o->recordLength, "Record length of a file to be created")
      ->check(recordLengthCheck);
  load->callback([o, &exitCode] {
    // INPUT is not required, and an empty name selects standard input.
    if (o->input.empty()) {
      exitCode = RunLoad(o->dict, o->name, o->file, o->format, o->recordLength, std::cin,
                         "standard input", std::cout, std::cerr);
      return;
    }
    // Opened before RunLoad is called, so an unreadable input ends the command before a missing
    // data file would be created. Binary mode passes line ends on unchanged.
    std::ifstream in(o->input, std::ios::binary);
    if (!in) {
      std::cerr << "hvtool load: cannot read " << o->input << "\n";
      exitCode = 1;
      return;
    }
    exitCode = RunLoad(o->dict, o->name, o->file, o->format, o->recordLength, in, o->input,
                       std::cout, std::cerr);
  });

  CLI::App* dump = app.add_subcommand("dump", "Show a data file's statistics and records");
  dump->add_option("FILE", o->file, "The data file")->required();
  dump->add_option("--key", o->key, "The key whose order lists the records")
      ->check(CLI::Range(0, 118));
  dump->add_flag("--hex", o->hex, "Records as hexadecimal bytes");
  // dump takes no dictionary: the file, the key number and the hex flag are all that RunDump gets.
  dump->callback(
      [o, &exitCode] { exitCode = RunDump(o->file, o->key, o->hex, std::cout, std::cerr); });
}

}  // namespace hv::tool
