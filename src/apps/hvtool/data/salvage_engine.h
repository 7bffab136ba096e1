// Salvage of one of the engine's own data files through SQLite's own
// recovery: the file (and its write-ahead log, when one lies beside it)
// copied into a work folder beside the new file, the sqlite3 program's
// .recover run on the copy into a temporary database, and every row of the
// record table it gives back (and of its lost-and-found table) checked:
// bytes of the file's record length whose key 0 encodes to the row's key.
// The structure table gives the keys (or the definition, when it is lost),
// the counts table the record count the file claims.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "apps/hvtool/data/salvage_tally.h"
#include "engine/file_layout.h"

namespace hv::tool {

// Where the sqlite3 program's .recover fails, the copy is read through
// SQLite's own reads instead (salvage_engine_walk.cpp).
void SalvageEngine(const std::string& source, const std::string& destination,
                   const engine::FileLayout* definition, bool keepDoubtful, SalvageTally& tally);

// The copy's records through SQLite's own reads, each damaged stretch
// passed over: for when .recover cannot run.
void WalkEngineCopy(const std::string& copy, const std::string& work,
                    const engine::FileLayout* definition, bool keepDoubtful, SalvageTally& tally);

// Shared by both ways: the layout of the structure table (or the
// definition's; false with the tally's fatal set when neither), the record
// count of the counts table, and whether a row of key 0's table is a record
// of the layout whose key column is its key 0.
bool RecoveredLayout(sqlite3* db, const engine::FileLayout* definition, engine::FileLayout& layout,
                     SalvageTally& tally);
void ReadClaim(sqlite3* db, SalvageTally& tally);
bool IsRecordRow(const engine::FileLayout& layout, const char* key, size_t keySize,
                 const std::string& data, std::string& scratch);

// Runs program (found on the search path) with args, standard input from
// `in`, output to `out` and errors to `err`; its exit status, or -1 with
// `startError` (an errno value, ENOENT when there is no such program) when
// it could not be started.
int RunWithFiles(const std::vector<std::string>& args, const std::string& in,
                 const std::string& out, const std::string& err, int& startError);

}  // namespace hv::tool
