/*
 * Checks the tables' bounds, growth and error 9 limits, then the data type helpers that the reader
 * relies on. The model tests use a bare Model; the helper tests record events, since an unlisted
 * letter is reported without stopping the work.
 */
#include "dictionary/model.h"

#include <gtest/gtest.h>

#include "dictionary/data_types.h"
#include "testing/data_test_run.h"
#include "testing/dictionary_events.h"

namespace hv {
namespace {

TEST(Model, CreatedForTheSlotsWithTheStartUpBounds) {
  Model m;
  CreateModel(m, 1);
  EXPECT_EQ(m.fileDefs.maxSlot(), 1);
  EXPECT_EQ(m.fieldDefs.bound(), 0);
  EXPECT_EQ(m.keyDefs.bound(), 24);
  EXPECT_EQ(m.keySegSpecs.bound(), 24);
  EXPECT_EQ(m.positionBlocks.at(1), std::string(128, ' '));
  EXPECT_EQ(m.fileDefs.at(1).lastSegment, -1);
  // Value tables wait for SizeValueTables, since the slots needed are not known yet.
  EXPECT_FALSE(m.charValues.created());
  EXPECT_THROW(m.fileDefs.at(2), FatalError);
  EXPECT_THROW(m.fieldDefs.at(1, 1), FatalError);
}

TEST(Model, GrowingKeepsEntriesAndNeverShrinks) {
  Model m;
  CreateModel(m, 1);
  m.fieldDefs.at(1, 0).length = 7;
  m.fieldDefs.Grow(5, FieldDef{});
  // A bound below the present 5 is ignored, not an error.
  m.fieldDefs.Grow(3, FieldDef{});
  EXPECT_EQ(m.fieldDefs.bound(), 5);
  EXPECT_EQ(m.fieldDefs.at(1, 0).length, 7);
  EXPECT_EQ(m.fieldDefs.at(0, 5).length, 0);
}

TEST(Model, ValueTablesFollowTheirMaximaKeepingValues) {
  Model m;
  CreateModel(m, 1);
  m.maxIntSlot = 2;
  SizeValueTables(m);
  m.intValues.at(1, 2) = 42;
  // The second sizing takes the other path: intValues exists by now and is widened from 2 to 4,
  // which must keep the 42.
  m.maxIntSlot = 4;
  m.maxCharSlot = 1;
  SizeValueTables(m);
  EXPECT_EQ(m.intValues.at(1, 2), 42);
  EXPECT_EQ(m.intValues.bound(), 4);
  EXPECT_EQ(m.charValues.bound(), 1);
  EXPECT_EQ(m.currencyValues.bound(), 0);
}

TEST(DataTypes, MaxDataTypesRaisesOnlyAndRejectsUnlistedLetters) {
  testing::TestDataRun t;
  testing::DictionaryEvents events;
  MaxDataTypes(t.run, events, 'L', 3);
  // 1 comes after 3 on purpose: a later, lower slot must leave the maximum at 3.
  MaxDataTypes(t.run, events, 'L', 1);
  // Slot 9 would show up in a maximum if the letter were counted under some type.
  MaxDataTypes(t.run, events, 'X', 9);
  EXPECT_EQ(t.run.model.maxLongSlot, 3);
  EXPECT_EQ(t.run.model.maxCharSlot, 0);
  EXPECT_EQ(events.lines, std::vector<std::string>{"unlisted type X in MaxDataTypes"});
}

TEST(DataTypes, KeyTypeByLetter) {
  testing::DictionaryEvents events;
  const std::pair<char, int> cases[] = {{'C', 0}, {'I', 1}, {'L', 1}, {'$', 1},
                                        {'N', 2}, {'S', 2}, {'c', -1}};
  // Letters are matched by case: C gives 0, while c is unlisted, gives -1 and is reported.
  for (auto [letter, type] : cases) EXPECT_EQ(KeyType(events, letter), type) << letter;
  EXPECT_EQ(events.lines, std::vector<std::string>{"unlisted type c in KeyType%"});
}

TEST(DataTypes, FieldIndexFindsTheFirstEqualPaddedNameOrFailsReported) {
  testing::TestDataRun t;
  testing::DictionaryEvents events;
  Model& m = t.run.model;
  m.fieldDefs.Grow(2, FieldDef{});
  m.fileDefs.at(1).lastField = 2;
  m.fileDefs.at(1).name = "METERS       ";
  m.fieldDefs.at(1, 0).name = "Meter No       ";
  m.fieldDefs.at(1, 1).name = "Size           ";
  // A duplicate of field 1, so the lookup has to settle on the lower number.
  m.fieldDefs.at(1, 2).name = "Size           ";
  EXPECT_EQ(FieldIndex(t.run, events, "Size", 1), 1);
  EXPECT_EQ(FieldIndex(t.run, events, "Meter No", 1), 0);
  // Caught by hand because the error number is checked too, not just the exception type.
  try {
    FieldIndex(t.run, events, "meter no", 1);
    FAIL() << "a name differing in case was found";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.number(), 201);
  }
  EXPECT_EQ(events.lines,
            std::vector<std::string>{"no field [meter no       ] in [METERS       ]"});
}

}  // namespace
}  // namespace hv
