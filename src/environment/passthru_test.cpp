#include "environment/passthru.h"

#include <gtest/gtest.h>

#include "environment/immediate_end.h"
#include "platform/errors.h"
#include "testing/fakes.h"
#include "testing/memory_file_system.h"

namespace hv {
namespace {

std::string Lines(std::initializer_list<std::string> lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\r\n";
  return all;
}

// Runs the reader on the file's bytes in a fresh file system; gives the
// ImmediateEnd lines, or nothing when the file was read.
struct PassthruRun {
  explicit PassthruRun(const std::string& bytes, bool write = true) : run(tp.platform) {
    if (write) files.Write("HVPASS", bytes);
    try {
      last = ReadPassthru(run, "HVPASS");
    } catch (const ImmediateEnd& e) {
      ended = true;
      exitStatus = e.exitStatus();
      lines = e.lines();
    }
  }
  testing::MemoryFileSystem files;
  testing::TestPlatform tp{nullptr, &files};
  RunEnv run;
  int16_t last = -999;
  bool ended = false;
  int exitStatus = -1;
  std::vector<std::string> lines;
};

TEST(ReadPassthru, RangesAndLineCounts) {
  struct Case {
    const char* name;
    std::string file;
    int first, last;
    std::vector<std::pair<int, std::string>> params;  // expected values
  };
  const Case cases[] = {
      {"12,0 with thirteen lines",
       Lines({"\"12,0\"", "\"p0\"", "\"p1\"", "\"2\"", "\"p3\"", "\"p4\"", "\"p5\"", "\"DATA/\"",
              "\"p7\"", "\"p8\"", "\"p9\"", "\"p10\"", "\"p11\"", "\"p12\""}),
       0,
       12,
       {{-20, ""}, {-1, ""}, {0, "p0"}, {6, "DATA/"}, {12, "p12"}}},
      {"12 alone",
       Lines({"\"12\"", "\"p0\"", "\"p1\"", "\"p2\""}),
       0,
       12,
       {{-20, ""}, {0, "p0"}, {2, "p2"}, {3, ""}, {12, ""}}},
      {"8,2",
       Lines({"\"8,2\"", "\"two\"", "\"three\""}),
       2,
       8,
       {{-18, ""}, {0, ""}, {1, ""}, {2, "two"}, {3, "three"}, {8, ""}}},
      {"more lines than announced",
       Lines({"\"3\"", "\"a\"", "\"b\"", "\"c\"", "\"d\"", "\"e\""}),
       0,
       3,
       {{3, "d"}}},
      {"blanks and a fraction in the range",
       Lines({"\" 1 2 . 5 , -0.5\"", "\"x\"", "\"y\"", "\"z\""}),
       0,
       12,
       {{-20, ""}, {0, "x"}, {2, "z"}}},
      {"LF line ends and a trailing comment",
       "\"4\" range\n\"a\"\n\"b\" note\n\"C:\\DATA\\\"\n",
       0,
       4,
       {{1, "b"}, {2, "C:\\DATA\\"}}},
      {"a line without quotes is empty",
       Lines({"\"3\"", "\"a\"", "no quotes", "\"c\""}),
       0,
       3,
       {{1, ""}, {2, "c"}}},
  };
  for (const auto& c : cases) {
    PassthruRun r(c.file);
    ASSERT_FALSE(r.ended) << c.name << ": " << (r.lines.empty() ? "" : r.lines.back());
    EXPECT_EQ(r.run.pass.first, c.first) << c.name;
    EXPECT_EQ(r.run.pass.last, c.last) << c.name;
    EXPECT_EQ(r.last, c.last) << c.name;
    EXPECT_FALSE(r.run.pass.Has(c.first - 21)) << c.name;
    EXPECT_FALSE(r.run.pass.Has(c.last + 1)) << c.name;
    for (const auto& [n, value] : c.params)
      EXPECT_EQ(r.run.pass.Get(n), value) << c.name << " " << n;
    EXPECT_FALSE(r.run.channels.IsOpen(channel::kPassthru)) << c.name;
  }
}

TEST(ReadPassthru, OptionLevelIsTheFirstCharacterOfParameter2) {
  // Only a digit in first place counts; an empty text or a letter gives level 0.
  const std::pair<std::string, int> cases[] = {{"2XY00000000", 2}, {"9", 9}, {"", 0}, {"A1", 0}};
  for (const auto& [options, level] : cases) {
    // The range 2 makes parameter 2 the last one, on the third line after the range.
    PassthruRun r(Lines({"\"2\"", "\"\"", "\"\"", "\"" + options + "\""}));
    ASSERT_FALSE(r.ended) << options;
    EXPECT_EQ(r.run.pass.optionLevel, level) << options;
  }
}

TEST(ReadPassthru, UnusableFilesEndTheRunWithTheMessage) {
  // The length is passed because the bytes begin with a zero, which would otherwise end the string
  // at once.
  const std::string binary("\x00\xff\x1a\x01\x02\r\n\x7f\x80\x00", 9);
  struct Case {
    const char* name;
    std::string file;
    bool write;
    int error;
  };
  const Case cases[] = {
      {"unclosed quote", Lines({"\"4\"", "\"a\"", "\"b", "\"c\""}), true, err::kInvalidArgument},
      {"unclosed quote in the range", Lines({"\"4", "\"a\""}), true, err::kInvalidArgument},
      {"missing file", "", false, err::kFileNotFound},
      {"empty file", "", true, err::kInputPastEnd},
      {"parameter 2 outside the list", Lines({"\"1\"", "\"a\"", "\"b\""}), true,
       err::kSubscriptRange},
      {"range beyond 16 bits", Lines({"\"40000\""}), true, err::kOverflow},
      {"binary bytes", binary, true, err::kSubscriptRange},
      {"last below first", Lines({"\"0,30\"", "\"a\""}), true, err::kSubscriptRange},
  };
  for (const auto& c : cases) {
    PassthruRun r(c.file, c.write);
    ASSERT_TRUE(r.ended) << c.name;
    EXPECT_EQ(r.exitStatus, 2) << c.name;
    // NumberText puts a blank before a positive number, hence the space after the colon.
    const std::vector<std::string> expected{"Passthru file unusable: HVPASS",
                                            "  Error#: " + std::to_string(c.error)};
    EXPECT_EQ(r.lines, expected) << c.name;
    // The extra blank in the comparison shows that nothing follows the message directly on the
    // screen row.
    EXPECT_EQ(r.run.grid.RowText(1).substr(0, expected[0].size() + 1), expected[0] + " ") << c.name;
    EXPECT_EQ(r.run.grid.RowText(2).substr(0, expected[1].size() + 1), expected[1] + " ") << c.name;
    EXPECT_FALSE(r.run.channels.IsOpen(channel::kPassthru)) << c.name;
  }
}

TEST(ReadPassthru, MessageStartsAtTheCursor) {
  testing::MemoryFileSystem files;
  testing::TestPlatform tp{nullptr, &files};
  RunEnv run(tp.platform);
  run.grid.cursorRow = 10;
  run.grid.cursorCol = 5;
  EXPECT_THROW(ReadPassthru(run, "HVPASS"), ImmediateEnd);
  EXPECT_EQ(run.grid.RowText(10).substr(4, 24), "Passthru file unusable: ");
  EXPECT_EQ(run.grid.RowText(11).substr(0, 12), "  Error#: 53");
}

TEST(ReadPassthru, ReplacesAnEarlierList) {
  PassthruRun r(Lines({"\"12\"", "\"a\"", "\"b\"", "\"c\""}));
  ASSERT_FALSE(r.ended);
  r.files.Write("HVPASS", Lines({"\"8,2\"", "\"new\""}));
  EXPECT_EQ(ReadPassthru(r.run, "HVPASS"), 8);
  EXPECT_EQ(r.run.pass.Get(0), "");
  EXPECT_EQ(r.run.pass.Get(2), "new");
  EXPECT_FALSE(r.run.pass.Has(9));
}

}  // namespace
}  // namespace hv
