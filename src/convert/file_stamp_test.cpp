/*
 * Checks the packed date and time words, their texts, and the stamp built from a directory search.
 * The first test sends dates through packing and text together, then checks some words by
 * themselves. The second runs FileStamp on OneFile, an in-memory file system, for a normal file,
 * an oversized one and no match. It reuses the same output variables throughout, so each call must
 * overwrite what the one before left.
 */
#include "convert/file_stamp.h"

#include <gtest/gtest.h>

namespace hv {
namespace {

TEST(FileStamp, DateAndTimeTextsOfPackedWords) {
  struct Case {
    DateTime when;
    const char* date;
    const char* time;
  };
  // The year is kept as an offset from 1980 in seven bits, at most 127. The year 2150 would need
  // 170, so its row expects the last stamp of the range.
  const Case kCases[] = {
      {{2043, 12, 31, 17, 5, 0}, "12-31-2043", "5:05pm"},
      {{2043, 12, 31, 12, 0, 0}, "12-31-2043", "12:00pm"},  // noon is not "am"
      {{2043, 12, 31, 0, 9, 0}, "12-31-2043", "0:09am"},
      {{2043, 12, 31, 23, 59, 59}, "12-31-2043", "11:59pm"},
      {{1996, 7, 4, 0, 15, 0}, "07-04-1996", "0:15am"},
      {{1996, 7, 4, 12, 30, 0}, "07-04-1996", "12:30pm"},
      {{1996, 7, 4, 11, 59, 0}, "07-04-1996", "11:59am"},
      {{1996, 7, 4, 13, 0, 0}, "07-04-1996", "1:00pm"},
      {{2044, 1, 1, 9, 0, 0}, "01-01-2044", "9:00am"},
      {{1980, 1, 1, 0, 0, 0}, "01-01-1980", "0:00am"},
      {{2107, 12, 31, 23, 59, 58}, "12-31-2107", "11:59pm"},
      // Beyond what the words hold: the nearest stamp they can hold.
      {{1979, 6, 15, 10, 30, 0}, "01-01-1980", "0:00am"},
      {{2150, 6, 15, 10, 30, 0}, "12-31-2107", "11:59pm"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(StampDateText(PackStampDate(c.when)), c.date) << c.date << " " << c.time;
    EXPECT_EQ(StampTimeText(PackStampTime(c.when)), c.time) << c.date << " " << c.time;
  }
  // The words as the directory search packs them.
  EXPECT_EQ(PackStampDate({2043, 12, 31, 23, 59, 0}), (63 << 9) | (12 << 5) | 31);
  // The odd second is lost: 41 / 2 gives 20, which stands for 40 seconds.
  EXPECT_EQ(PackStampTime({2043, 12, 31, 23, 59, 41}), (23 << 11) | (59 << 5) | 20);
  // The low five bits hold 3, or 6 seconds, and must not show in the text.
  EXPECT_EQ(StampTimeText((17 << 11) | (5 << 5) | 3), "5:05pm");
}

// A file system that answers the search with one entry.
class OneFile : public FileSystem {
 public:
  explicit OneFile(FileInfo info) : info_(std::move(info)) {}
  std::vector<std::string> ListMatching(const std::string&) override { return {info_.name}; }
  bool FindFirst(const std::string& pattern, FileInfo& info) override {
    // Recorded before the outcome is known, so a search that finds nothing is logged too.
    patterns.push_back(pattern);
    // An empty name stands for a directory without a match, and info is then left untouched.
    if (info_.name.empty()) return false;
    info = info_;
    return true;
  }
  bool Exists(const std::string&) override { return !info_.name.empty(); }
  int ChangeDirectory(const std::string&) override { return 0; }
  std::unique_ptr<File> Open(const std::string&, FileMode, int& error) override {
    error = 53;
    return nullptr;
  }
  std::string Resolve(const std::string& path) override { return path; }
  int Rename(const std::string&, const std::string&) override { return 0; }
  int Remove(const std::string&) override { return 0; }
  std::vector<std::string> patterns;

 private:
  FileInfo info_;
};

TEST(FileStamp, NameSizeDateAndTime) {
  OneFile files({"HVEXPORT.EXE", 51234, {2043, 12, 31, 17, 5, 0}});
  // Filled beforehand so that an output left unwritten would fail the checks.
  std::string name = "old", date = "old", time = "old";
  uint32_t size = 1;
  FileStamp(files, "BIN/HV*.EXE", name, size, date, time);
  // The pattern must arrive unchanged and be searched for just once.
  EXPECT_EQ(files.patterns, std::vector<std::string>{"BIN/HV*.EXE"});
  // Twelve characters, so one blank fills the name to 13.
  EXPECT_EQ(name, "HVEXPORT.EXE ");
  EXPECT_EQ(size, 51234u);
  EXPECT_EQ(date, "12-31-2043");
  EXPECT_EQ(time, "5:05pm");

  // This name is longer than 13 characters and the size is above what uint32_t holds, so one must
  // stay whole and the other stop at the maximum.
  OneFile big({"a-very-long-program-name", 5'000'000'000ull, {2000, 1, 2, 3, 4, 5}});
  FileStamp(big, "x", name, size, date, time);
  EXPECT_EQ(name, "a-very-long-program-name");
  EXPECT_EQ(size, 4294967295u);

  // The outputs still hold the big file's values here, which shows that a failed search clears
  // them.
  OneFile none({"", 0, {}});
  FileStamp(none, "x", name, size, date, time);
  EXPECT_EQ(name, "");
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(date, "");
  EXPECT_EQ(time, "");
}

}  // namespace
}  // namespace hv
