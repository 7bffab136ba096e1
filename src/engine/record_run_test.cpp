// A run read ahead leaves out the records a walk has already handed out.
#include "engine/record_run.h"

#include <gtest/gtest.h>

#include <string>

namespace hv::engine {
namespace {

// Keys of two bytes: "aa" at 5, "bb" at 3 and 7, "cc" at 1.
RecordRun FourRecords() {
  RecordRun run;
  const struct {
    const char* key;
    int64_t id;
  } rows[] = {{"aa", 5}, {"bb", 3}, {"bb", 7}, {"cc", 1}};
  for (const auto& row : rows) EXPECT_TRUE(run.AddRow(row.key, 2, "r", 1, row.id, 2, 1, false));
  return run;
}

TEST(RecordRun, SkipThroughLeavesOutTheRecordsAtOrBeforeAPosition) {
  struct Case {
    std::string key;
    int64_t id;
    size_t next;  // the first record left in, 4 for none
  } const cases[] = {
      {"a", 9, 0},  {"aa", 4, 0}, {"aa", 5, 1},   {"ab", 0, 1},  {"bb", 2, 1},
      {"bb", 3, 2}, {"bb", 6, 2}, {"bb", 7, 3},   {"bb", 99, 3}, {"cc", 0, 3},
      {"cc", 1, 4}, {"zz", 0, 4}, {"\xFF", 0, 4},
  };
  for (const Case& c : cases) {
    RecordRun run = FourRecords();
    EXPECT_EQ(run.SkipThrough(c.key, c.id, 2), c.next < 4) << c.key << " " << c.id;
    EXPECT_EQ(run.next, c.next) << c.key << " " << c.id;
  }
  RecordRun run = FourRecords();
  run.next = 2;
  EXPECT_TRUE(run.SkipThrough("aa", 9, 2));
  EXPECT_EQ(run.next, 2u) << "what was handed out stays handed out";
}

}  // namespace
}  // namespace hv::engine
