#include "apps/hvexport/dictionary_messages.h"

#include <gtest/gtest.h>

#include <functional>

#include "testing/data_test_run.h"
#include "testing/dialog_test_support.h"

namespace hv {
namespace {

TEST(DictionaryMessages, EveryReportIsItsNumberedMessageWithItsArguments) {
  struct Case {
    const char* event;
    std::function<void(DictionaryMessages&)> report;
    int number;
    std::vector<std::string> args;
    int16_t lastStatus;  // -1: left as it was
  };
  const Case cases[] = {
      {"definition missing",
       [](auto& m) { m.DefinitionMissing("CUSTOMER"); },
       111,
       {"CUSTOMER"},
       -1},
      {"field missing",
       [](auto& m) { m.FieldMissing("K            ", "Nothing        "); },
       107,
       {"K            ", "Nothing        "},
       -1},
      {"field out of order", [](auto& m) { m.FieldOutOfOrder(4, false); }, 112, {" 4"}, -1},
      {"field beyond the last", [](auto& m) { m.FieldOutOfOrder(4, true); }, 113, {" 4"}, -1},
      {"unlisted type",
       [](auto& m) { m.UnlistedType('X', "KeyType%"); },
       108,
       {"X", "KeyType%"},
       -1},
      {"definition failed",
       [](auto& m) {
         // The values are refusal, line count, line text and error number; "doing it" in the
         // expected arguments comes from the run's errorContext set in the loop.
         m.DefinitionFailed({"", 4, "DEFINE FIELD(1): One", 201});
       },
       126,
       {"", "Line Count:  4", "DEFINE FIELD(1): One", "doing it", "Error#: 201"},
       -1},
      {"open failed",
       [](auto& m) { m.OpenFailed("METERS       ", 46, "DATA/"); },
       109,
       {"METERS       ", " 0", " 46", "DATA/"},
       46},
      {"stat failed",
       [](auto& m) { m.StatFailed("RecLength", "METERS       ", 22); },
       121,
       {"RecLength", "METERS       ", " 15", " 22"},
       22},
      {"create failed",
       [](auto& m) { m.CreateFailed("METERS.DAT   ", 25); },
       102,
       {"METERS.DAT   ", " 14", " 25"},
       25},
      {"create ended",
       [](auto& m) { m.CreateEnded("DATA/", "METERS.DAT   "); },
       125,
       {"DATA/", "METERS.DAT   "},
       -1},
      {"replace asked",
       [](auto& m) { EXPECT_FALSE(m.ReplaceExisting("DATA/", "METERS.DAT", 3)); },
       123,
       {"DATA/", "METERS.DAT"},
       3},
  };
  for (const Case& c : cases) {
    // A fresh run for each case, so shown[0] belongs to this event and no argument is left over
    // from an earlier one.
    testing::TestDataRun t;
    t.run.env.values.errorContext = "doing it";
    // No case reports -1 as a status, so finding it afterwards proves the method did not write the
    // field.
    t.parts.Screen().msg.lastStatus = -1;
    DictionaryMessages messages(t.parts.Screen());
    c.report(messages);
    // Must be an ASSERT, because the loop below reads shown[0]; a mismatch ends the whole test,
    // not just this case.
    ASSERT_EQ(t.Shown(), std::vector<int>{c.number}) << c.event;
    // Runs over all logged arguments, not just the expected ones, so an extra argument that is not
    // empty fails too.
    for (size_t a = 0; a < t.log.shown[0].args.size(); ++a) {
      const std::string expected = a < c.args.size() ? c.args[a] : "";
      EXPECT_EQ(t.log.shown[0].args[a], expected) << c.event << ", argument " << a;
    }
    EXPECT_EQ(t.parts.Screen().msg.lastStatus, c.lastStatus) << c.event;
  }
}

TEST(DictionaryMessages, TheMessageFilterKeeps111Back) {
  testing::TestDataRun t;
  t.run.env.values.messageFilter = "NO-111";
  DictionaryMessages messages(t.parts.Screen());
  messages.DefinitionMissing("CUSTOMER");
  EXPECT_TRUE(t.Shown().empty());
}

TEST(DictionaryMessages, ProgressGoesToLine24) {
  testing::TestDataRun t;
  DictionaryMessages messages(t.parts.Screen());
  messages.ReadBegins("METERS", ReadOptions{});
  // Relies on showProgress being off in a default ReadOptions.
  EXPECT_EQ(t.run.env.grid.RowText(24).find("Reading"), std::string::npos);
  ReadOptions progress;
  progress.showProgress = true;
  messages.ReadBegins("METERS", progress);
  EXPECT_EQ(t.run.env.grid.RowText(24).substr(0, 31), "Reading file dictionary: METERS");
  messages.OpenBegins("DATA/", "METERS.DAT   ");
  // 40 is 14 for "Opening file: ", 5 for the directory, 10 for the name and 11 blanks, the first
  // three of them the name's padding.
  EXPECT_EQ(t.run.env.grid.RowText(24).substr(0, 40),
            "Opening file: DATA/METERS.DAT" + std::string(11, ' '));
  messages.CreateBegins("METERS.DAT   ");
  // 52 is 9 for "Creating ", 13 for the padded name, 23 for the rest of the text and 7 blanks
  // after it.
  EXPECT_EQ(t.run.env.grid.RowText(24).substr(0, 52),
            "Creating METERS.DAT   , one moment please....       ");
  EXPECT_TRUE(t.Shown().empty());
}

TEST(DictionaryMessages, OnlyCReplacesAnExistingFile) {
  const std::pair<const char*, bool> cases[] = {{"C", true}, {"c", true}, {"\x1b", false}};
  for (const auto& [key, replaces] : cases) {
    testing::DialogFixture f;
    // The text lists C and Esc as exit keys, so the single key scripted for each pass is enough to
    // close the dialog.
    f.Messages("@@ 123\n<<EXITKEY(C<ESC>)\nReplace the data file?\n");
    f.tp.keys.Add(key);
    DictionaryMessages messages(f.run);
    EXPECT_EQ(messages.ReplaceExisting("DATA/", "METERS.DAT", 0), replaces) << key;
  }
}

}  // namespace
}  // namespace hv
