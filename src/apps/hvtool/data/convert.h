// Converting a genuine record-manager file to the engine's own format.
//
// The records are read in physical order and loaded in that order (the
// engine's bulk load, which gives what inserting them one by one would) into a
// new engine file with the same record length, page size, file flags and
// keys, so that every key walks the converted file in the order it walks the
// genuine one (records with equal keys included). All or nothing: the new
// file is built beside the destination under a temporary name of its own
// (platform/replacement_file.h), in one transaction, and renamed over the
// destination only when every record is in; a stop signal ends it at a
// record, leaving nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace hv::tool {

struct ConvertOutcome {
  bool done = false;
  uint32_t records = 0;  // records written
  std::string message;   // why it failed
  int stoppedBy = 0;     // the stop signal that ended it (apps/hvtool/stopping.h), or 0
};

// replace: an existing destination is replaced; otherwise it is refused.
// progress, when given, is told now and then of the records converted and
// the records the file says it holds.
ConvertOutcome ConvertGenuineFile(
    const std::string& source, const std::string& destination, bool replace,
    const std::function<void(int64_t done, int64_t total)>& progress = {});

}  // namespace hv::tool
