// Salvage of one of the engine's own data files through SQLite's own
// recovery: the file (and its write-ahead log, when one lies beside it)
// copied into a work folder beside the new file, the sqlite3 program's
// .recover run on the copy into a temporary database, and every row of the
// record table it gives back (and of its lost-and-found table) checked:
// bytes of the file's record length whose key 0 encodes to the row's key.
// The structure table gives the keys (or the definition, when it is lost),
// the counts table the record count the file claims.
#pragma once

#include <string>

#include "engine/file_layout.h"
#include "tool/salvage_tally.h"

namespace hv::tool {

void SalvageEngine(const std::string& source, const std::string& destination,
                   const engine::FileLayout* definition, bool keepDoubtful, SalvageTally& tally);

// Runs program (found on the search path) with args, standard input from
// `in`, output to `out` and errors to `err`; its exit status, or -1 with
// `startError` (an errno value, ENOENT when there is no such program) when
// it could not be started.
int RunWithFiles(const std::vector<std::string>& args, const std::string& in,
                 const std::string& out, const std::string& err, int& startError);

}  // namespace hv::tool
