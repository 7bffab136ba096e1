/*
 * Backs the tables, count and schema subcommands, each run from a callback registered here that
 * stores its exit code. Tables and schema can take their names from a scan of the dictionary text,
 * then read each definition into the tool slot of a ToolRun made for it alone; count opens each
 * data file and takes the number from its stat buffer. A bad item is reported to err and the loop
 * goes on, so the output may be partial when the exit code is 1.
 */
#include "apps/hvtool/data/info_commands.h"

#include <iomanip>
#include <iostream>
#include <memory>

#include "apps/hvtool/commands.h"
#include "apps/hvtool/data/definition.h"
#include "apps/hvtool/export/output_names.h"
#include "output/field_values.h"
#include "platform/ascii.h"
#include "platform/channels.h"
#include "platform/little_endian.h"
#include "platform/record_codes.h"

namespace hv::tool {
namespace {

// A carriage return is taken off the end only, where the lines of a CRLF file leave it. Text of
// nothing but blanks is emptied by the first loop, so the result is then empty.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\t'))
    text.pop_back();
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  return text.substr(start);
}

}  // namespace

bool DefinitionNames(const std::string& dictionary, std::vector<std::string>& names,
                     std::string& error) {
  if (IsDirectory(dictionary)) {
    error = "dictionary " + dictionary + " is a directory, not a dictionary file";
    return false;
  }
  PosixFileSystem files;
  Channels channels(files);
  if (channels.Open(1, dictionary, ChannelMode::kInput) != 0) {
    error = "dictionary " + dictionary + " not found";
    return false;
  }
  const std::string keyword = "DEFINE FILE NAME:";
  std::string line;
  while (channels.ReadLine(1, line)) {
    // The search runs on an upper-case copy while the name is cut from the line itself at the same
    // offset, so AsciiUpper must keep the length. With " define file name: meters" the keyword is
    // found at 1, its 17 characters end at 18, and the rest becomes METERS.
    const std::string upper = AsciiUpper(line);
    const size_t at = upper.find(keyword);
    if (at == std::string::npos) continue;
    const std::string name = AsciiUpper(Trimmed(line.substr(at + keyword.size())));
    // A keyword with nothing after it adds no name, so a dictionary with only such lines ends in
    // the error below. A name that occurs twice is listed twice.
    if (!name.empty()) names.push_back(name);
  }
  if (names.empty()) {
    error = dictionary + " holds no definition (no \"" + keyword + "\" line): not a dictionary";
    return false;
  }
  return true;
}

int RunTables(const std::string& dictionary, const std::string& passthru, std::ostream& out,
              std::ostream& err) {
  std::vector<std::string> names;
  std::string error;
  if (!DefinitionNames(dictionary, names, error)) {
    err << "hvtool: tables: " << error << "\n";
    return 1;
  }
  int failed = 0;
  out << std::left << std::setw(14) << "NAME" << std::right << std::setw(14) << "RECORD LENGTH"
      << std::setw(8) << "FIELDS" << std::setw(6) << "KEYS"
      << "\n";
  for (const std::string& name : names) {
    // A new run for each name, so nothing of the definition before is left in kToolSlot.
    ToolRun t;
    if (!ReadDefinition(t, dictionary, name, error, passthru)) {
      err << "hvtool: tables: " << name << ": " << error << "\n";
      ++failed;
      continue;
    }
    const FileDef& def = t.run.model.fileDefs.at(kToolSlot);
    // lastField is the index of the last field, counted from 0, so 11 prints as 12 fields.
    out << std::left << std::setw(14) << name << std::right << std::setw(14) << def.definedRecLen
        << std::setw(8) << def.lastField + 1 << std::setw(6) << def.keyCount << "\n";
  }
  return failed == 0 ? 0 : 1;
}

int RunCount(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
  int failed = 0;
  for (const std::string& file : files) {
    ToolRun t;
    std::string error;
    if (!UsablePath(file, error)) {
      err << "hvtool: count: " << error << "\n";
      ++failed;
      continue;
    }
    if (const std::string fault = DataFileFault(t.files, file); !fault.empty()) {
      err << "hvtool: count: " << file << " " << fault << "\n";
      ++failed;
      continue;
    }
    int16_t status = OpenFile(t, file, op::kOpenReadOnly, 1);
    std::string stat;
    // Stat is asked only of a file that opened, while the close runs in both cases before the
    // status is looked at, so the early exit below does not leave the file open.
    if (status == status::kOk) status = StatFile(t, stat);
    CloseFile(t);
    // The count is in bytes 6 to 9 of the stat buffer, low byte first, so fewer than 10 bytes
    // cannot hold it; 04 00 00 00 there prints 4.
    if (status != status::kOk || stat.size() < 10) {
      err << "hvtool: count: " << file << " cannot be read (" << StatusText(status) << ")\n";
      ++failed;
      continue;
    }
    if (files.size() > 1) out << file << ": ";
    out << ReadLE32(stat.data() + 6) << "\n";
  }
  return failed == 0 ? 0 : 1;
}

int RunSchema(const std::string& dictionary, const std::vector<std::string>& wanted,
              const SchemaOptions& options, const std::string& passthru, std::ostream& out,
              std::ostream& err) {
  std::vector<std::string> names = wanted;
  std::string error;
  if (names.empty() && !DefinitionNames(dictionary, names, error)) {
    err << "hvtool: schema: " << error << "\n";
    return 1;
  }
  int failed = 0;
  for (const std::string& name : names) {
    ToolRun t;
    std::vector<ExportColumn> columns;
    // ExportColumns works on the model ReadDefinition has filled, so the order counts; whichever
    // fails leaves its reason in error. Wanted names may come in any case, hence AsciiUpper.
    if (!ReadDefinition(t, dictionary, AsciiUpper(name), error, passthru) ||
        !ExportColumns(t.run.model, kToolSlot, columns, error, options.dates)) {
      err << "hvtool: schema: " << name << ": " << error << "\n";
      ++failed;
      continue;
    }
    const SqlTable table = DescribeTable(t.run.model, kToolSlot, columns, SqlName(AsciiUpper(name)),
                                         true, "", options.originalNames);
    out << CreateTableSql(table, columns, options.dialect, options.ifNotExists)
        << CreateIndexesSql(table, options.ifNotExists);
  }
  return failed == 0 ? 0 : 1;
}

void AddInfoCommands(CLI::App& app, int& exitCode) {
  struct Options {
    std::string dictionary, passthru, dialect = "sqlite", dates = "iso", naming = "sql";
    SchemaOptions schema;
    std::vector<std::string> names, files;
  };
  // Shared by the callbacks, which run after this function has returned: CLI11 writes the parsed
  // values into these members by reference, so they must outlive it. exitCode is held by reference
  // too and has to live until the parse is over.
  auto o = std::make_shared<Options>();

  CLI::App* tables =
      app.add_subcommand("tables", "List a dictionary's definitions: record length, fields, keys");
  tables->add_option("DICTIONARY", o->dictionary, "The dictionary file")->required();
  AddPassthruOption(*tables, o->passthru);
  tables->footer("Examples:\n  hvtool tables suite/HV6CRET.FYL");
  tables->callback(
      [o, &exitCode] { exitCode = RunTables(o->dictionary, o->passthru, std::cout, std::cerr); });

  CLI::App* count = app.add_subcommand("count", "Count the records of data files");
  count->add_option("FILE", o->files, "Data files")->required();
  count->footer("Examples:\n  hvtool count DATA/METERS.DAT\n  hvtool count DATA/*.DAT");
  count->callback([o, &exitCode] { exitCode = RunCount(o->files, std::cout, std::cerr); });

  CLI::App* schema = app.add_subcommand(
      "schema", "Write the SQL tables and indexes of a dictionary's definitions");
  schema->add_option("DICTIONARY", o->dictionary, "The dictionary file")->required();
  schema->add_option("NAME", o->names, "Definitions (default: all)");
  schema->add_option("--dialect", o->dialect, "sqlite or postgres")
      ->check(CLI::IsMember({"sqlite", "postgres"}))
      ->capture_default_str();
  schema
      ->add_option("--dates", o->dates,
                   "iso: fields whose pictures show dates as DATE, TIMESTAMP or TIME columns "
                   "(TEXT in SQLite); number: as their numbers")
      ->check(CLI::IsMember({"iso", "number"}))
      ->capture_default_str();
  schema->add_option("--names", o->naming, "Column names: sql or original (the dictionary's)")
      ->check(CLI::IsMember({"sql", "original"}))
      ->capture_default_str();
  schema->add_flag("--if-not-exists", o->schema.ifNotExists,
                   "CREATE TABLE and CREATE INDEX IF NOT EXISTS: tables that exist stay");
  AddPassthruOption(*schema, o->passthru);
  schema->footer(
      "Examples:\n"
      "  hvtool schema suite/HV6CRET.FYL | sqlite3 suite.db\n"
      "  hvtool schema suite/HV6CRET.FYL METERS RATES --dialect postgres\n"
      "Columns in field order: C as TEXT, I and L as INTEGER, $ as an exact decimal, S and N\n"
      "as REAL, a field whose picture shows a date as a date. Each key over the columns of all its "
      "segments, in order; key 0 the primary\n"
      "key when it allows no duplicates and no null values and has no S or N column (an\n"
      "index otherwise), the other keys indexes.");
  schema->callback([o, &exitCode] {
    // ifNotExists is written straight into o->schema by its flag and comes along with this copy;
    // the other three arrive as words and are turned into options here. The IsMember checks let
    // only two words through for each, so a dialect other than postgres is sqlite.
    SchemaOptions options = o->schema;
    options.dialect = o->dialect == "postgres" ? SqlDialect::kPostgres : SqlDialect::kSqlite;
    options.dates = o->dates == "iso";
    options.originalNames = o->naming == "original";
    exitCode = RunSchema(o->dictionary, o->names, options, o->passthru, std::cout, std::cerr);
  });
}

}  // namespace hv::tool
