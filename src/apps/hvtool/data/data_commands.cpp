// Registration of create, load and dump, and the create command.
#include "apps/hvtool/data/data_commands.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "apps/hvtool/commands.h"
#include "apps/hvtool/data/definition.h"
#include "apps/hvtool/progress_bar.h"
#include "platform/record_codes.h"

namespace hv::tool {

// Returns 1 at the first step that fails. The path is checked before the definition is read, so a
// bad file name is reported without the dictionary being opened, and both checks leave their
// reason in error. The definition read into t is what CreateStructure then works from.
int RunCreate(const std::string& dict, const std::string& name, const std::string& file,
              int recordLength, std::ostream& out, std::ostream& err, const std::string& passthru) {
  ToolRun t;
  std::string error;
  if (!UsablePath(file, error) || !ReadDefinition(t, dict, name, error, passthru)) {
    err << "hvtool: create: " << error << "\n";
    return 1;
  }
  // The cast loses nothing for a length from the command line, which RecordLengthCheck holds to
  // 32767; another caller has to keep to that range itself.
  const int16_t status =
      CreateFile(t, file, CreateStructure(t, static_cast<int16_t>(recordLength)));
  // An existing file is not overwritten; it comes back as a status of its own and gets the extra
  // words in the message.
  if (status != status::kOk) {
    err << "hvtool: create: " << file << " could not be created (status " << status
        << (status == status::kFileExists ? ": the file exists" : "") << ")\n";
    return 1;
  }
  out << "created " << file << "\n";
  return 0;
}

// CLI11 writes the value into passthru while parsing, so the string has to outlive this call.
void AddPassthruOption(CLI::App& command, std::string& passthru) {
  command.add_option("--passthru", passthru,
                     "The suite's passthru file, for passthru length references (default: "
                     "HVPASS in the dictionary's directory, when it is there)");
}

namespace {

// The options of create, load and dump.
struct DataOptions {
  // These defaults are what a command runs with when an option is not given. The format must stay
  // one of the two names that load accepts.
  std::string dict, name, file, format = "tsv", input, passthru;
  int recordLength = 0;
  int key = 0;
  bool hex = false;
  DumpDecoding decoding;
};

// The upper end is the largest int16_t, the type RunCreate narrows the length to. 0 cannot be
// typed, because it stands for an option that was not given.
CLI::Range RecordLengthCheck() { return CLI::Range(1, 32767); }

void AddCreateCommand(CLI::App& app, const std::shared_ptr<DataOptions>& o, int& exitCode) {
  CLI::App* create = app.add_subcommand("create", "Create an empty data file from a definition");
  create->add_option("DICT", o->dict, "The dictionary file")->required();
  create->add_option("NAME", o->name, "The name of the definition")->required();
  create->add_option("FILE", o->file, "The data file to create")->required();
  create->add_option("--record-length", o->recordLength, "Record length instead of the defined one")
      ->check(RecordLengthCheck());
  AddPassthruOption(*create, o->passthru);
  create->footer(
      "Examples:\n"
      "  hvtool create HV6CRET.FYL PROPERTY DATA/PROPERTY.DAT\n"
      "  hvtool create HV6CRET.FYL METERS /tmp/METERS.DAT --record-length 120");
  // The callback's copy of the pointer keeps the options alive until the parse runs it; exitCode
  // is only referred to and must live that long by itself.
  create->callback([o, &exitCode] {
    exitCode =
        RunCreate(o->dict, o->name, o->file, o->recordLength, std::cout, std::cerr, o->passthru);
  });
}

// hvtool load from the input named, or from standard input.
int RunLoadFrom(const DataOptions& o) {
  // An INPUT that was not given is an empty string, and selects standard input under a name that
  // messages can show.
  if (o.input.empty()) {
    return RunLoad(o.dict, o.name, o.file, o.format, o.recordLength, std::cin, "standard input",
                   std::cout, std::cerr, o.passthru, StderrIsTerminal());
  }
  // With an error code the test does not throw: a path that does not exist counts as no directory
  // and is reported by the failed open below.
  std::error_code ec;
  // Needed as a test of its own, because on Linux a stream can open a directory and fails only
  // when it is read.
  if (std::filesystem::is_directory(o.input, ec)) {
    std::cerr << "hvtool: load: " << o.input << " is a directory, not a file of records\n";
    return 1;
  }
  // Binary, so that line ends and other bytes reach RunLoad as they are in the file.
  std::ifstream in(o.input, std::ios::binary);
  if (!in) {
    std::cerr << "hvtool: load: cannot read " << o.input << "\n";
    return 1;
  }
  return RunLoad(o.dict, o.name, o.file, o.format, o.recordLength, in, o.input, std::cout,
                 std::cerr, o.passthru, StderrIsTerminal());
}

void AddLoadCommand(CLI::App& app, const std::shared_ptr<DataOptions>& o, int& exitCode) {
  CLI::App* load = app.add_subcommand("load", "Insert records into a data file (all or nothing)");
  load->add_option("DICT", o->dict, "The dictionary file")->required();
  load->add_option("NAME", o->name, "The name of the definition")->required();
  load->add_option("FILE", o->file, "The data file; created when missing")->required();
  load->add_option("INPUT", o->input, "The records (standard input when not given)");
  // The check turns other formats away during the parse, so RunLoadFrom passes on only these two.
  load->add_option("--format", o->format, "tsv: the export's text; hex: a record a line")
      ->check(CLI::IsMember({"tsv", "hex"}));
  load->add_option("--record-length", o->recordLength, "Record length of a file to be created")
      ->check(RecordLengthCheck());
  AddPassthruOption(*load, o->passthru);
  load->footer(
      "Examples:\n"
      "  hvtool load HV6CRET.FYL PROPERTY DATA/PROPERTY.DAT PROPERTY.TXT\n"
      "  printf '00 01 02 ...\\n' | hvtool load HV6CRET.FYL RATECLS X.DAT --format hex\n"
      "A number must read completely (\"12abc\" is refused), a date must be a\n"
      "date of the calendar; the first bad line is named and nothing is loaded.");
  load->callback([o, &exitCode] { exitCode = RunLoadFrom(*o); });
}

void AddDumpCommand(CLI::App& app, const std::shared_ptr<DataOptions>& o, int& exitCode) {
  CLI::App* dump = app.add_subcommand("dump", "Show a data file's statistics and records");
  dump->add_option("FILE", o->file, "The data file")->required();
  dump->add_option("--key", o->key, "The key whose order lists the records")
      ->check(CLI::Range(0, 118));
  dump->add_flag("--hex", o->hex, "Records as hexadecimal bytes (without --dictionary)");
  dump->add_option("--dictionary", o->decoding.dictionary,
                   "Decode the records field by field by this dictionary");
  dump->add_option("--definition", o->decoding.definition,
                   "The definition (default: the file's base name in upper case)");
  // The smallest limit that can be typed is 1; 0, the default, shows every record.
  dump->add_option("--limit", o->decoding.limit, "Show at most this many records")
      ->check(CLI::Range(int64_t{1}, INT64_MAX));
  // Goes into decoding and not into o->passthru, which create and load use, because RunDump takes
  // the passthru file as part of the decoding.
  AddPassthruOption(*dump, o->decoding.passthru);
  dump->footer(
      "Examples:\n"
      "  hvtool dump DATA/METERS.DAT --dictionary HV6CRET.FYL --limit 3\n"
      "  hvtool dump old.dat --dictionary HV6CRET.FYL --definition METERS --key 1\n"
      "  hvtool dump DATA/METERS.DAT --hex");
  // Only the file, the key, the hex flag and the decoding are handed on; the other shared options
  // play no part in a dump.
  dump->callback([o, &exitCode] {
    exitCode = RunDump(o->file, o->key, o->hex, std::cout, std::cerr, o->decoding);
  });
}

}  // namespace

// The three commands bind their options to one object, so a default changed for one, such as the
// record length, changes for the others that use the field. The object lives on in the callbacks
// after this function returns.
void AddDataCommands(CLI::App& app, int& exitCode) {
  auto o = std::make_shared<DataOptions>();
  AddCreateCommand(app, o, exitCode);
  AddLoadCommand(app, o, exitCode);
  AddDumpCommand(app, o, exitCode);
}

}  // namespace hv::tool
