// The export's progress on its screen: a bar and "N of M records" on row
// 11, below the file's labels (rows 10 to 22 are otherwise free while the
// export runs). Redrawn only every few dozen records, so that it costs the
// record loop next to nothing; the presenter shows it with the next frame.
#pragma once

#include <cstdint>
#include <string>

#include "apps/hvexport/run.h"

namespace hv {

inline constexpr int16_t kProgressRow = 11;

// The row's text for done of total records into text: a bar of 40 cells
// (full and light shade) and the counts; total 0: the counts only.
// Allocates nothing once text has grown.
void RecordProgressText(int64_t done, int64_t total, std::string& text);

// Redraws the row when done is the first record, a multiple of 64 or the
// last one; `force` redraws it whatever done is. text is the caller's
// buffer, kept from record to record.
void ShowRecordProgress(Run& run, int64_t done, int64_t total, std::string& text,
                        bool force = false);

}  // namespace hv
