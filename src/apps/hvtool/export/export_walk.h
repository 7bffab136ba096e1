// hvtool export's work on one data file: its definition read into the
// tool's slot, the file opened read-only as the export opens it, and every
// record in the order of key 0 exported by the export loop
// (output/export_loop.h) through the format's pieces (table_pieces.h) to a
// sink, exactly the records and values hvexport writes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/hvtool/export/output_names.h"
#include "output/field_values.h"
#include "output/record_source.h"
#include "output/sql_schema.h"
#include "output/table_format.h"
#include "output/table_sinks.h"

namespace hv::tool {

// What a sink is made from, once the definition is read: the table, its
// columns, and what a text output writes besides the records (its path
// left empty).
struct SinkSpec {
  const SqlTable& table;
  const std::vector<ExportColumn>& columns;
  TextOutput text;
};
using SinkMaker = std::function<std::unique_ptr<output::RecordSink>(SinkSpec spec)>;

struct WalkRequest {
  std::string dataFile;
  std::string dictionary;
  std::string definition;  // the definition's name
  std::string passthru;    // empty: HVPASS beside the dictionary, when there
  std::string tableName;   // the SQL table's name
  FormatOptions rows;      // the format of the pieces the sink takes (table_pieces.h)
  int jobs = 1;            // jobs that format records (output/export_loop.h)
  ValueStyle style = ValueStyle::kFormatted;
  bool typed = true;           // SQL column types by data type (raw values)
  bool dates = true;           // dates as dates (date_values.h)
  bool originalNames = false;  // columns by the fields' names, not SQL names
  bool blankAsNull = false;    // a blank character value is NULL
  std::string rejectsPath;     // where impossible dates are listed (reject_file.h)
  // Asked every 1,024 records: true ends the walk there, and nothing of the
  // file stays (a signal to stop came).
  std::function<bool()> stopped;
};

struct WalkOutcome {
  bool complete = false;
  int64_t records = 0;   // handed to the sink
  int64_t expected = 0;  // the file's record count when the walk began
  std::string problem;   // why it is not complete
  bool damaged = false;  // the walk stopped for damage (salvage may save the rest)
  // "definition METERS is 98 bytes, the file's records are 154" when the
  // lengths differ (the file is read with its own length, as hvexport reads
  // it), else empty.
  std::string fit;
  // Columns with a number too long for its picture (written as formatted,
  // as the export writes it), with how often.
  std::vector<std::pair<std::string, int64_t>> tooLong;
  int64_t rejects = 0;   // impossible dates, NULL in the output
  bool stopped = false;  // ended by request.stopped
};

// Called now and then with the records done and the file's records.
using WalkProgress = std::function<void(int64_t done, int64_t total)>;

WalkOutcome WalkDataFile(const WalkRequest& request, const SinkMaker& makeSink,
                         const WalkProgress& progress = {});

// The base name of a data file ("DATA/meters.dat" gives "meters").
std::string DataFileBase(const std::string& path);

}  // namespace hv::tool
