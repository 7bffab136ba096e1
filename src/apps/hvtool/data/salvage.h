// hvtool salvage: every intact record of a damaged data file into a new
// file of the engine's own format, with a report of what was lost.
//
// A genuine file is read by the salvage reader (genuine/salvage_reader.h).
// One of the engine's own files is copied into a work folder beside the new
// file, recovered there by SQLite's own recovery (the sqlite3 program's
// .recover, run as a program into a temporary database), and each record it
// gives back is checked against its key 0. The records go into the new file
// through the bulk load (sorted by key 0, as convert does); a record that
// repeats the value of a key without duplicates is set apart in
// NEW.duplicates (a record a line in hexadecimal, as `hvtool load --format
// hex` reads them) and named. The new file is built under a temporary name
// and renamed at the end; the damaged file is only read, never written,
// locked or repaired.
//
// The report goes to NEW.salvage.txt when there is a new file (and the
// caller shows it in any case): pages read
// and skipped (with offsets), records recovered, the count the file claims,
// records lost, in doubt, with a broken variable part, set apart, and the
// exit status: 0 nothing lost, 1 some records lost or in doubt, 2 the file
// could not be read at all (no new file).
#pragma once

#include <string>

#include "engine/file_layout.h"

namespace hv::tool {

struct SalvageRequest {
  std::string source;
  std::string destination;
  // The definition's layout, for when the file's own cannot be read.
  const engine::FileLayout* definition = nullptr;
  bool keepDoubtful = false;
};

struct SalvageResult {
  int exitStatus = 2;
  std::string report;      // the report's text
  std::string reportPath;  // where it was written; empty when it could not be
};

SalvageResult SalvageFile(const SalvageRequest& request);

}  // namespace hv::tool
