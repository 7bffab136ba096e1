// Writes genuine-format files from records, for tests and benchmarks: a file
// of any size with the layout the reader expects (control records, page
// allocation tables with stale copies and shadow pages in 6.x, data pages,
// variable pages with fragment chains, deleted records).
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "genuine/layout.h"

namespace hv::genuine {

struct SyntheticFile {
  Format format = Format::kV6;
  uint16_t version = 0x0600;  // 6.x; a 5.x file always says 0x0400
  uint16_t pageSize = 4096;
  uint16_t recordLength = 0;  // the fixed part
  bool variable = false;
  std::vector<KeySegment> segments;  // key, offset, length, flags, type, collation
  std::vector<Collation> collations;
};

// Gives record i: its fixed part followed by its variable part.
using RecordSource = std::function<void(size_t index, std::string& record)>;

// Writes `count` records to path. The records whose indexes are in
// `deleted` are written and then deleted (5.x: on the deleted-record chain;
// 6.x: a free slot that still holds the old bytes).
void WriteSyntheticFile(const std::string& path, const SyntheticFile& spec, size_t count,
                        const RecordSource& record, const std::set<size_t>& deleted = {});

}  // namespace hv::genuine
