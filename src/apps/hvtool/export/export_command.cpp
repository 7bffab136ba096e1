// hvtool export: finding the files and their definitions, the workers, the
// command line.
#include "apps/hvtool/export/export_command.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

#include "apps/hvtool/commands.h"
#include "apps/hvtool/data/definition.h"
#include "apps/hvtool/export/export_walk.h"
#include "apps/hvtool/export/output_names.h"
#include "apps/hvtool/progress_bar.h"
#include "apps/hvtool/stopping.h"
#include "dictionary/data_file.h"
#include "output/table_sinks.h"
#include "platform/ascii.h"
#include "platform/executor.h"
#include "platform/file_system.h"
#include "platform/shell.h"
#include "platform/stop_signals.h"

namespace hv::tool {
namespace {

struct Job {
  std::string dataFile;
  std::string dictionary;
  std::string definition;
  std::string output;  // the format's file, or "-"
  WalkOutcome outcome;
  bool missing = false;  // named on the command line, not there
};

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::string WithSlash(const std::string& dir) {
  return dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

// The dictionary of a data file: HV6CRET.FYL beside it or one directory up
// (the suite's directory above its data directory).
std::string FindDictionary(const std::string& dataFile) {
  const std::string dir = DirectoryOf(dataFile);
  for (const std::string& candidate :
       {dir + "HV6CRET.FYL", (dir.empty() ? std::string("../") : dir + "../") + "HV6CRET.FYL"})
    if (Exists(candidate)) return candidate;
  return "";
}

// The output's name: the base name and the format's extension, in the case
// of the data file's extension.
std::string OutputName(const std::string& dataFile, Format format) {
  const std::string name = dataFile.substr(dataFile.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  std::string wanted = FormatExtension(format);
  const bool upper =
      !extension.empty() && std::all_of(extension.begin(), extension.end(), [](char c) {
        return !IsAsciiLetter(c) || (c >= 'A' && c <= 'Z');
      });
  if (upper) wanted = AsciiUpper(wanted);
  return DataFileBase(dataFile) + "." + wanted;
}

bool CollectFiles(const ExportOptions& o, std::vector<Job>& jobs, std::ostream& err) {
  PosixFileSystem files;
  for (const std::string& input : o.inputs) {
    if (IsDirectory(input)) {
      const std::string dir = WithSlash(input);
      std::vector<std::string> names = files.ListMatching(dir + "*.DAT");
      std::sort(names.begin(), names.end());
      if (names.empty()) err << "hvtool: export: " << input << ": no *.DAT files\n";
      for (const std::string& name : names) jobs.push_back(Job{dir + name, "", "", "", {}, false});
    } else if (Exists(input)) {
      jobs.push_back(Job{input, "", "", "", {}, false});
    } else {
      // Not exported, as a file that cannot be read; the others still are.
      jobs.push_back(Job{input, "", "", "", {}, true});
    }
  }
  if (jobs.empty()) {
    err << "hvtool: export: no data files to export\n";
    return false;
  }
  if (!o.definition.empty() && jobs.size() > 1) {
    err << "hvtool: export: --definition names the definition of a single data file\n";
    return false;
  }
  if (o.output == "-" && (jobs.size() > 1 || o.format.format == Format::kSqlite ||
                          o.format.format == Format::kPostgres)) {
    err << "hvtool: export: standard output takes one data file in a text format\n";
    return false;
  }
  for (Job& job : jobs) {
    job.dictionary = o.dictionary.empty() ? FindDictionary(job.dataFile) : o.dictionary;
    job.definition = o.definition.empty() ? AsciiUpper(DataFileBase(job.dataFile)) : o.definition;
    if (o.database) {
      job.output = o.database->TableName(SqlName(DataFileBase(job.dataFile)));
    } else if (o.output == "-") {
      job.output = "-";
    } else if (!o.output.empty()) {
      job.output = WithSlash(o.output) + OutputName(job.dataFile, o.format.format);
    } else {
      job.output = DirectoryOf(job.dataFile) + OutputName(job.dataFile, o.format.format);
    }
  }
  // Two files of the same base name would write one output.
  if (o.format.format != Format::kSqlite && o.output != "-" && !o.database) {
    for (size_t a = 0; a < jobs.size(); ++a)
      for (size_t b = a + 1; b < jobs.size(); ++b)
        if (jobs[a].output == jobs[b].output) {
          err << "hvtool: export: " << jobs[a].dataFile << " and " << jobs[b].dataFile
              << " would both be written to " << jobs[a].output << "\n";
          return false;
        }
  }
  return true;
}

// NAME.rejects in the output's directory (the current one for standard
// output).
std::string RejectsPath(const ExportOptions& o, const Job& job) {
  const std::string directory = job.output == "-" || o.database ? "" : DirectoryOf(job.output);
  return directory + DataFileBase(job.dataFile) + ".rejects";
}

WalkRequest RequestOf(const ExportOptions& o, const Job& job) {
  WalkRequest r;
  r.dataFile = job.dataFile;
  r.dictionary = job.dictionary;
  r.definition = job.definition;
  r.passthru = o.passthru;
  r.tableName = SqlName(DataFileBase(job.dataFile));
  r.rows = o.database ? o.database->RowOptions(o.format) : o.format;
  r.jobs = std::max(o.jobs, 1);
  r.style = o.format.style;
  r.typed = o.format.style == ValueStyle::kRaw;
  r.dates = o.format.dates && r.typed;
  r.originalNames = o.format.originalNames;
  r.blankAsNull = o.format.blankAsNull;
  // Given for every format but txt, so that an earlier list goes.
  if (o.format.format != Format::kTxt) r.rejectsPath = RejectsPath(o, job);
  // A stop signal ends the walk between records: a table is rolled back
  // (and the ones committed can be named), a file's temporary file removed.
  r.stopped = [] { return CaughtStopSignal() != 0; };
  return r;
}

void ExportOne(const ExportOptions& o, Job& job, SqliteDatabase* database,
               const WalkProgress& progress) {
  if (job.missing) {
    PosixFileSystem files;
    job.outcome.problem = DataFileFault(files, job.dataFile);
    if (job.outcome.problem.empty()) job.outcome.problem = "not found";  // gone meanwhile
    return;
  }
  if (CaughtStopSignal() != 0) {
    job.outcome.problem = "stopped before it began";
    job.outcome.stopped = true;
    return;
  }
  if (job.dictionary.empty()) {
    job.outcome.problem = "no dictionary (HV6CRET.FYL beside it or above it, or --dictionary)";
    return;
  }
  const SinkMaker sink = [&](SinkSpec spec) -> std::unique_ptr<output::RecordSink> {
    if (o.database) return o.database->TableSink(o.format, spec.table, spec.columns);
    if (database) return SqliteTableSink(*database, spec.table, spec.columns);
    spec.text.path = job.output;
    return TextFileSink(std::move(spec.text));
  };
  job.outcome = WalkDataFile(RequestOf(o, job), sink, progress);
}

// The tables a failed load did commit: "tables loaded and committed:
// public.meters, public.rates", or that none was.
std::string LoadedTables(const std::vector<Job>& jobs) {
  std::string names;
  for (const Job& job : jobs)
    if (job.outcome.complete) names += (names.empty() ? "" : ", ") + job.output;
  return names.empty() ? "no table was loaded" : "tables loaded and committed: " + names;
}

// After a stop signal: the line naming it and the outputs that were
// complete and not (a database of SQLite is committed whole or not at all).
int ReportStop(const ExportOptions& o, const std::vector<Job>& jobs, int signal,
               std::ostream& err) {
  std::vector<std::string> complete, incomplete;
  if (o.format.format == Format::kSqlite && !o.database) {
    incomplete.push_back(jobs[0].output);
  } else {
    for (const Job& job : jobs)
      (job.outcome.complete ? complete : incomplete)
          .push_back(job.output == "-" ? std::string("standard output") : job.output);
  }
  err << StoppedLine("export", signal, complete, incomplete) << "\n";
  return StoppedExitStatus(signal);
}

// The progress bar over every file, and the line of each file once it is
// done.
class FileLines {
 public:
  FileLines(const ExportOptions& o, const std::vector<Job>& jobs, ProgressBar& bar,
            std::ostream& report, std::ostream& err)
      : o_(o),
        jobs_(jobs),
        bar_(bar),
        report_(report),
        err_(err),
        done_(jobs.size(), 0),
        expected_(jobs.size(), 0) {}

  WalkProgress ProgressOf(size_t index) {
    if (!o_.progress) return {};
    return [this, index](int64_t records, int64_t all) {
      done_[index] = records;
      expected_[index] = all;
      int64_t sumDone = 0, sumAll = 0;
      for (size_t k = 0; k < jobs_.size(); ++k) {
        sumDone += done_[k];
        sumAll += std::max(expected_[k], done_[k]);
      }
      bar_.Show(sumDone, sumAll);
    };
  }

  // The line of file `index`, with the numbers too long for their pictures.
  void Finished(size_t index) {
    bar_.Clear();
    const Job& job = jobs_[index];
    if (job.outcome.complete) {
      report_ << job.dataFile << ": " << job.outcome.records
              << (o_.database ? " records loaded into table " : " records to ")
              << (job.output == "-" ? std::string("standard output") : job.output)
              << (job.outcome.fit.empty() ? "" : " (" + job.outcome.fit + ")");
      if (job.outcome.rejects > 0)
        report_ << ", " << job.outcome.rejects << " impossible dates written as NULL (listed in "
                << RejectsPath(o_, job) << ")";
      report_ << "\n";
    }
    for (const auto& [column, count] : job.outcome.tooLong)
      err_ << "hvtool: export: " << job.dataFile << ": " << count << " values of " << column
           << " do not fit its picture (written as formatted, as hvexport writes them)\n";
    report_.flush();
  }

 private:
  const ExportOptions& o_;
  const std::vector<Job>& jobs_;
  ProgressBar& bar_;
  std::ostream& report_;
  std::ostream& err_;
  std::vector<int64_t> done_, expected_;
};

// One database, its tables one after another; 0, or the exit status of a
// database that cannot be had or committed.
int ExportToSqlite(const ExportOptions& o, std::vector<Job>& jobs, FileLines& lines,
                   std::ostream& err) {
  std::string path = o.output.empty() ? DirectoryOf(jobs[0].dataFile) + "export.sqlite" : o.output;
  SqliteDatabase database;
  std::string error;
  if (IsDirectory(path)) {
    err << "hvtool: export: " << path << " is a directory: name the database file\n";
    return 2;
  }
  if (!database.Open(path, error)) {
    err << "hvtool: export: " << error << "\n";
    return 1;
  }
  for (size_t k = 0; k < jobs.size(); ++k) {
    jobs[k].output = path;
    ExportOne(o, jobs[k], &database, lines.ProgressOf(k));
    lines.Finished(k);
  }
  // A stop leaves the database as it was, or none.
  if (StopSignal() == 0 && !database.Commit(error)) {
    err << "hvtool: export: " << path << ": " << error << "\n";
    return 1;
  }
  return 0;
}

// The line of every file not exported or loaded completely, and the exit
// status of the whole command.
int ReportOutcomes(const ExportOptions& o, const std::vector<Job>& jobs, std::ostream& err) {
  int failed = 0;
  for (const Job& job : jobs) {
    if (job.outcome.complete && o.strict && job.outcome.rejects > 0) {
      ++failed;
      err << "hvtool: export: " << job.dataFile << ": " << job.outcome.rejects
          << " impossible dates (--strict)\n";
    }
    if (job.outcome.complete) continue;
    ++failed;
    if (job.outcome.stopped) {
      const bool begun = job.outcome.expected > 0 || job.outcome.records > 0;
      err << "hvtool: export: " << job.dataFile << " not loaded: " << job.outcome.problem << " by "
          << SignalName(CaughtStopSignal())
          << (begun ? ", table " + job.output + " rolled back" : std::string()) << "\n";
      continue;
    }
    err << "hvtool: export: " << job.dataFile << " not exported completely: " << job.outcome.problem
        << (job.outcome.fit.empty() ? "" : " (" + job.outcome.fit + ")")
        << (job.outcome.damaged ? "; " + SalvageAdvice(job.dataFile) : "") << "\n";
  }
  const int signal = o.database ? CaughtStopSignal() : 0;
  // A signal after the last look of every walk stopped nothing: said too,
  // so that it is never lost.
  if (signal != 0 && failed == 0)
    err << "hvtool: export: " << SignalName(signal) << " came when every table was loaded\n";
  if (o.database && (failed > 0 || signal != 0))
    err << "hvtool: export: " << LoadedTables(jobs) << "\n";
  // Stopped: 128 + the signal, as a process the signal ended.
  if (signal != 0) return 128 + signal;
  return failed == 0 ? 0 : 1;
}

}  // namespace

int RunExport(const ExportOptions& o, std::ostream& out, std::ostream& err) {
  if (o.format.format == Format::kTxt && o.format.style != ValueStyle::kFormatted) {
    err << "hvtool: export: txt is hvexport's own text file, its numbers through their "
           "pictures: raw values are for the other formats\n";
    return 2;
  }
  std::vector<Job> jobs;
  if (!CollectFiles(o, jobs, err)) return 2;
  if (!o.output.empty() && o.output != "-" && o.format.format != Format::kSqlite &&
      !IsDirectory(o.output)) {
    err << "hvtool: export: the output directory " << o.output
        << (Exists(o.output) ? " is not a directory\n" : " does not exist\n");
    return 2;
  }
  std::ostream& report = o.output == "-" ? err : out;
  if (o.database) {
    std::string error;
    CatchStopSignalsFromStart();  // from here on a stop signal ends the load between records
    if (!o.database->Prepare(error)) {
      err << "hvtool: export: " << error << "\n";
      return 1;
    }
    out << "loading into " << o.database->Name() << "\n";
    for (Job& job : jobs) job.output = o.database->TableName(SqlName(DataFileBase(job.dataFile)));
  }

  ProgressBar bar(o.progress, o.database ? "loading" : "exporting");
  FileLines lines(o, jobs, bar, report, err);
  if (o.format.format == Format::kSqlite) {
    if (const int status = ExportToSqlite(o, jobs, lines, err); status != 0) return status;
  } else {
    // The files one after another, each through the jobs.
    for (size_t k = 0; k < jobs.size(); ++k) {
      ExportOne(o, jobs[k], nullptr, lines.ProgressOf(k));
      lines.Finished(k);
    }
  }
  bar.Clear();
  if (const int signal = StopSignal(); signal != 0 && !o.database)
    return ReportStop(o, jobs, signal, err);
  return ReportOutcomes(o, jobs, err);
}

namespace {

struct CommandOptions {
  ExportOptions export_;
  std::string format = "txt", values, encoding, dialect = "sqlite", names = "sql", dates = "iso";
  bool schemaOnly = false, dataOnly = false;
  DatabaseRequest database;
};

// The options of what is written and how.
void AddValueOptions(CLI::App& cmd, CommandOptions& o) {
  FormatOptions& f = o.export_.format;
  cmd.add_option("--values", o.values,
                 "raw (plain numbers, ISO dates; the default but for txt) or formatted "
                 "(numbers through their pictures, as the text file has them)")
      ->check(CLI::IsMember({"formatted", "raw"}));
  cmd.add_option("--encoding", o.encoding,
                 "Character text in utf-8 (the default but for txt) or as cp437 bytes")
      ->check(CLI::IsMember({"cp437", "utf-8", "utf8"}));
  cmd.add_option("--names", o.names,
                 "Column names: sql (account_no, as the SQL tables have them) or original "
                 "(the dictionary's ACCOUNT NO); txt keeps its own header")
      ->check(CLI::IsMember({"sql", "original"}))
      ->capture_default_str();
  cmd.add_option("--dates", o.dates,
                 "iso: fields whose pictures show dates as ISO 8601 dates (raw values); "
                 "number: as the numbers they are stored as")
      ->check(CLI::IsMember({"iso", "number"}))
      ->capture_default_str();
  cmd.add_option("--null", f.nullText, "csv, tsv: the text of a NULL (default: empty)");
  cmd.add_flag("--blank-as-null", f.blankAsNull, "A blank character value is NULL (else '')");
  cmd.add_flag("--bom", f.bom, "csv, tsv in UTF-8: a byte order mark first, for spreadsheets");
  cmd.add_flag("--strict", o.export_.strict,
               "Exit status 1 when a file holds an impossible date (always listed in "
               "NAME.rejects beside the output)");
  cmd.add_option("--dialect", o.dialect, "SQL for sqlite or postgres (--format sql)")
      ->check(CLI::IsMember({"sqlite", "postgres"}))
      ->capture_default_str();
  auto* schema =
      cmd.add_flag("--schema-only", o.schemaOnly, "sql: the tables and indexes, no data");
  cmd.add_flag("--data-only", o.dataOnly, "sql: the data alone, for tables that exist")
      ->excludes(schema);
  cmd.add_flag("--if-not-exists", f.ifNotExists,
               "sql: CREATE TABLE and CREATE INDEX IF NOT EXISTS");
}

// The options as the export takes them; 2 (with a line on err) for a
// combination that cannot work.
int Resolve(const CommandOptions& o, const DatabaseOpener& postgres, ExportOptions& e,
            std::ostream& err) {
  e = o.export_;
  const std::string formats[] = {"txt", "csv", "tsv", "jsonl", "sql", "sqlite", "postgres"};
  for (size_t k = 0; k < 7; ++k)
    if (o.format == formats[k]) e.format.format = static_cast<Format>(k);
  e.format.style = o.values.empty()    ? DefaultStyle(e.format.format)
                   : o.values == "raw" ? ValueStyle::kRaw
                                       : ValueStyle::kFormatted;
  e.format.utf8 = o.encoding.empty() ? DefaultUtf8(e.format.format) : o.encoding != "cp437";
  e.format.dialect = o.dialect == "postgres" ? SqlDialect::kPostgres : SqlDialect::kSqlite;
  e.format.originalNames = o.names == "original";
  e.format.dates = o.dates == "iso";
  e.format.sqlPart = o.schemaOnly ? SqlPart::kSchemaOnly
                     : o.dataOnly ? SqlPart::kDataOnly
                                  : SqlPart::kAll;
  if ((o.schemaOnly || o.dataOnly) && e.format.format != Format::kSql) {
    err << "hvtool: export: --schema-only and --data-only are for --format sql\n";
    return 2;
  }
  const bool load = e.format.format == Format::kPostgres;
  if (!load &&
      (!o.database.connection.empty() || !o.database.schema.empty() || o.database.replace)) {
    err << "hvtool: export: --database, --schema and --replace are for --format postgres\n";
    return 2;
  }
  if (load && !e.output.empty()) {
    err << "hvtool: export: --format postgres loads the server named by --database: no "
           "--output\n";
    return 2;
  }
  if (load && postgres) e.database = postgres(o.database);
  if (load && !e.database) {
    err << "hvtool: export: this hvtool cannot load PostgreSQL\n";
    return 2;
  }
  e.progress = StderrIsTerminal();
  return 0;
}

}  // namespace

void AddExportCommand(CLI::App& app, int& exitCode, const DatabaseOpener& postgres) {
  auto o = std::make_shared<CommandOptions>();
  o->export_.jobs = static_cast<int>(std::clamp(platform::HardwareThreads(), 1u, 8u));
  CLI::App* cmd = app.add_subcommand(
      "export", "Export data files as text, CSV, TSV, JSON Lines, SQL or an SQLite database");
  cmd->add_option("DATA", o->export_.inputs,
                  "Data files, or directories whose every *.DAT (any case) is exported")
      ->required();
  cmd->add_option("--dictionary", o->export_.dictionary,
                  "The dictionary (default: HV6CRET.FYL beside each data file or one level up)");
  cmd->add_option("--definition", o->export_.definition,
                  "The definition of a single data file (default: its base name in upper case)");
  cmd->add_option("--output", o->export_.output,
                  "An existing directory for the files (default: beside each data file), - "
                  "for standard output (one file); for sqlite the database file (default: "
                  "export.sqlite beside the first data file)");
  cmd->add_option("--format", o->format,
                  "txt (as hvexport writes it), csv, tsv, jsonl, sql, sqlite, or postgres "
                  "(loaded straight into the server of --database)")
      ->check(CLI::IsMember({"txt", "csv", "tsv", "jsonl", "sql", "sqlite", "postgres"}))
      ->capture_default_str();
  cmd->add_option("--database", o->database.connection,
                  "postgres: the server and database, as a URL (postgresql://user@host/db) or "
                  "key=value words; the PG* variables and ~/.pgpass as libpq has them (keep "
                  "passwords there, not on the command line)");
  cmd->add_option("--schema", o->database.schema,
                  "postgres: the schema of the tables, made when missing (default: the "
                  "connection's current schema)");
  cmd->add_flag("--replace", o->database.replace,
                "postgres: empty a table that exists (or make it again when its columns "
                "differ) instead of appending to it");
  AddValueOptions(*cmd, *o);
  cmd->add_option("--jobs", o->export_.jobs, "Jobs that format the records of each file")
      ->check(CLI::Range(1, 64))
      ->capture_default_str();
  AddPassthruOption(*cmd, o->export_.passthru);
  cmd->footer(
      "Examples:\n"
      "  hvtool export suite/DATA                       every data file as NAME.TXT beside it\n"
      "  hvtool export suite/DATA --format csv --output out\n"
      "  hvtool export DATA --format csv --values formatted --encoding cp437 --names original\n"
      "  hvtool export DATA/METERS.DAT --format jsonl --output -\n"
      "  hvtool export DATA --format sqlite --output suite.sqlite\n"
      "  hvtool export DATA --format sql --dialect postgres --output sql\n"
      "  hvtool export old/meters.dat --definition METERS --dictionary HV6CRET.FYL\n"
      "  hvtool export DATA --format postgres --database postgresql://me@dbhost/billing\n"
      "Raw values (every format but txt): a field whose picture shows a date (0000-00-00,\n"
      "or date codes) is an ISO 8601 date, zero NULL; an impossible date is NULL and listed\n"
      "in NAME.rejects beside the output.\n"
      "--format postgres loads each table with COPY in a transaction of its own: a table\n"
      "is loaded whole or not at all; tables missing are made, tables with the same\n"
      "columns appended to (--replace: emptied first).\n"
      "Exit status 0 when every file was exported completely, 1 when one was not (a line\n"
      "for each says why); an incomplete file's output is not written.");
  cmd->callback([o, postgres, &exitCode] {
    ExportOptions e;
    exitCode = Resolve(*o, postgres, e, std::cerr);
    if (exitCode == 0) exitCode = RunExport(e, std::cout, std::cerr);
  });
}

}  // namespace hv::tool
