// hvtool export: the data files of a suite in the format another program
// takes, without the suite's run files.
//
// Each argument is a data file or a directory, whose every *.DAT (any case)
// is exported. A file's definition is the one named by its base name in
// upper case (or --definition, for a single file) in the dictionary
// (--dictionary, or HV6CRET.FYL in the data file's directory or the one
// above it). The output of a file goes beside it, into --output DIR, or to
// standard output (--output -, one file); the sqlite format writes one
// database (--output FILE, default export.sqlite beside the first file)
// with a table per file.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "apps/hvtool/export/database_target.h"
#include "apps/hvtool/export/output_names.h"
#include "output/table_format.h"

namespace hv::tool {

struct ExportOptions {
  std::vector<std::string> inputs;
  std::string dictionary;
  std::string definition;
  std::string passthru;
  std::string output;
  FormatOptions format;
  int jobs = 1;
  bool progress = false;  // a progress bar on standard error
  bool strict = false;    // an impossible date fails the file
  // --format postgres: where the tables go.
  std::shared_ptr<DatabaseTarget> database;
};

// Exports every file; 0 when every one was exported completely, 1 when any
// was not (a line on err for each), 2 for arguments that cannot work.
int RunExport(const ExportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace hv::tool
