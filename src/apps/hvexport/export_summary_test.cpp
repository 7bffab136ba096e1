/*
 * Pins the exact wording of the report lines by comparing whole strings. The functions under test
 * take plain values, so no Run has to be set up: a table of results goes through
 * ExportSummaryLine, and the other lines are checked directly after it.
 */
#include "apps/hvexport/export_summary.h"

#include <gtest/gtest.h>

namespace hv {
namespace {

TEST(ExportSummary, SaysPlainlyWhyLinesAreMissing) {
  struct Case {
    int64_t lines;
    bool aborted;
    // -1 goes with a walk that did not fail. Both 2 and 85 count as failures, but of the two only
    // 2 brings the salvage advice.
    int16_t endStatus;
    // -1 stands for an unknown count: that row has 2 lines and mentions no missing records.
    int32_t records;
    std::string tail;
  } cases[] = {
      {3, false, -1, 3, "3 records, 3 lines written to D/R.TXT"},
      {0, false, -1, 0, "0 records, 0 lines written to D/R.TXT"},
      {1, false, -1, 1, "1 record, 1 line written to D/R.TXT"},
      {1, true, -1, 3,
       "3 records, 1 line written to D/R.TXT, aborted by the user (2 records not written)"},
      {3, true, -1, 3, "3 records, 3 lines written to D/R.TXT, aborted by the user"},
      {2, false, -1, 3,
       "3 records, 2 lines written to D/R.TXT, 1 record not in key 0 (a null key value leaves a "
       "record out)"},
      {4, false, 2, 9,
       "9 records, the walk stopped at status 2 after 4 lines (5 records not written); D/R.TXT "
       "is left as it was; hvtool salvage D/R.DAT --output SAVED/R.DAT saves its readable "
       "records"},
      {0, false, 85, 1,
       "1 record, the walk stopped at status 85 after 0 lines (1 record not written); D/R.TXT "
       "is left as it was"},
      {2, false, -1, -1, "records unknown, 2 lines written to D/R.TXT"},
  };
  for (const auto& c : cases) {
    // A new result for each case keeps values from carrying over; the fields not set below keep
    // their defaults.
    FileExportResult r;
    r.textPath = "D/R.TXT";
    r.linesWritten = c.lines;
    r.aborted = c.aborted;
    r.endStatus = c.endStatus;
    EXPECT_EQ(ExportSummaryLine("D/R.DAT", r, c.records), "hvexport: D/R.DAT: " + c.tail);
  }
  EXPECT_EQ(NoKnownFileLine("NODIR/"), "hvexport: no known data file in NODIR/");
  // An empty directory is put into words, so the sentence does not end in a gap.
  EXPECT_EQ(NoKnownFileLine(""), "hvexport: no known data file in the current directory");
  EXPECT_EQ(MissingDataDirectoryLine("NODIR/"),
            "hvexport: the data directory NODIR/ does not exist; nothing was exported");
  EXPECT_EQ(NotRegularLine("DATA/METERS.DAT", "a directory"),
            "hvexport: DATA/METERS.DAT: not exported, not a regular file (a directory)");
  EXPECT_EQ(MissingDictionaryLine("/home/HV6CRET.FYL"),
            "hvexport: the dictionary /home/HV6CRET.FYL does not exist; no data file can be "
            "exported");
  EXPECT_EQ(PassedOverLine("D/RATES.DAT"),
            "hvexport: D/RATES.DAT: not exported, no usable definition in HV6CRET.FYL");
}

}  // namespace
}  // namespace hv
