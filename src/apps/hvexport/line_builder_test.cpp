/*
 * Sets up a small definition and value tables in a test run and checks the exact bytes of the
 * lines built from them, along with the messages shown. Tests call Define first, which sizes the
 * tables, then store values, then build through Header or Data. One builder serves all the builds
 * of a test, so its cached pictures and buffers carry over from line to line, as they do between
 * records.
 */
#include "apps/hvexport/line_builder.h"

#include <gtest/gtest.h>

#include "testing/allocation_count.h"
#include "testing/data_test_run.h"

namespace hv {
namespace {

// One column for Define. Its slot is the place in the value table of its type, not the file's
// slot, which is 1 in these tests.
struct Field {
  std::string name;
  char type;
  int16_t slot;
  std::string picture;
};

// Fills with blanks up to the width, but also cuts a longer text, so names here must fit 15
// characters and pictures 25.
std::string Pad(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

class LineBuilderTest : public ::testing::Test {
 protected:
  void Define(const std::vector<Field>& fields) {
    Model& m = t.run.model;
    m.fieldDefs.Grow(static_cast<int16_t>(fields.size()), FieldDef{});
    for (size_t i = 0; i < fields.size(); ++i) {
      FieldDef& f = m.fieldDefs.at(1, static_cast<int>(i));
      f.name = Pad(fields[i].name, 15);
      f.dataType = fields[i].type;
      f.slot = fields[i].slot;
      f.picture = Pad(fields[i].picture, 25);
    }
    // The last field's number, not the count: three columns give 2.
    m.fileDefs.at(1).lastField = static_cast<int16_t>(fields.size()) - 1;
    // Each table gets value slots up to 3; a column that names a higher one is out of range.
    m.maxCharSlot = m.maxIntSlot = m.maxLongSlot = m.maxCurrencySlot = m.maxSingleSlot =
        m.maxDoubleSlot = 3;
    SizeValueTables(m);
  }
  std::string Header() {
    std::string line;
    BuildHeaderLine(t.run, 1, line);
    return line;
  }
  std::string Data() {
    // Goes through the shared builder and returns a copy of its line, so an earlier result stays
    // comparable after the next build.
    BuildDataLine(t.run, t.parts.Screen(), 1, builder);
    return builder.line;
  }
  // What Convert#toStr returns for the export's arguments.
  std::string Formatted(char type, const std::string& picture, double d, float s, int16_t i,
                        int32_t l, int64_t c) {
    return ConvertNumToStr(t.parts.Screen(), 1, 0, std::string(1, type), Pad(picture, 25), d, s, i,
                           l, c);
  }

  testing::TestDataRun t;
  LineBuilder builder;
};

TEST_F(LineBuilderTest, HeaderHoldsTrimmedUpperCasedNamesEachFollowedByATab) {
  Define({{"Account", 'C', 0, ""}, {"Meter No", 'C', 1, ""}, {"  balance", '$', 0, "0.00"}});
  EXPECT_EQ(Header(), "ACCOUNT\tMETER NO\t  BALANCE\t");
}

TEST_F(LineBuilderTest, NoFieldsGiveEmptyLines) {
  Define({{"A", 'C', 0, ""}});
  // The field stays defined, so the empty lines come from the last field number alone.
  t.run.model.fileDefs.at(1).lastField = -1;
  EXPECT_EQ(Header(), "");
  EXPECT_EQ(Data(), "");
}

TEST_F(LineBuilderTest, CharacterColumnsFlattenLineBreaksAndLoseOuterBlanksOnly) {
  // Each CR and each LF turns into one blank, so a CR LF inside the text leaves two. Trimming
  // comes after that and takes blanks only: "\tX\t " loses its last blank but keeps both tabs. A
  // tab inside a value is not escaped, and zero bytes and high bytes pass unchanged.
  struct Case {
    std::string stored, column;
  } cases[] = {
      {"  12 MAIN ST\r\nAPT 4  ", "12 MAIN ST  APT 4"},
      {"\r\nTOP\n\r", "TOP"},
      {"A\tB", "A\tB"},
      {std::string("A\0B", 3), std::string("A\0B", 3)},
      {"\tX\t ", "\tX\t"},
      {"     ", ""},
      {"", ""},
      {"\xB0\x82t\xE9 ", "\xB0\x82t\xE9"},
  };
  Define({{"ADDRESS", 'C', 2, ""}});
  for (const auto& c : cases) {
    t.run.model.charValues.at(1, 2) = c.stored;
    EXPECT_EQ(Data(), c.column + "\t") << "stored: " << c.stored;
  }
}

TEST_F(LineBuilderTest, BlankValueGivesTwoSeparatorsInARow) {
  Define({{"A", 'C', 0, ""}, {"B", 'C', 1, ""}, {"C", 'C', 2, ""}});
  t.run.model.charValues.at(1, 0) = "X";
  t.run.model.charValues.at(1, 1) = "   ";
  t.run.model.charValues.at(1, 2) = "Z";
  EXPECT_EQ(Data(), "X\t\tZ\t");
}

TEST_F(LineBuilderTest, NumbersComeFromTheTableOfTheirTypeAtTheirSlotWithTheWholePicture) {
  Define({{"D", 'N', 1, "#,##0.00"},
          {"S", 'S', 2, "0.0"},
          {"I", 'I', 3, "0000"},
          {"L", 'L', 1, "#0"},
          {"C", '$', 2, "0.00;(0.00)"}});
  Model& m = t.run.model;
  // Decoys in the other slots and tables catch a column read from the wrong place.
  for (int s = 0; s <= 3; ++s) {
    // Values differ by slot and by table, so a wrong index or a wrong table changes the expected
    // text.
    m.doubleValues.at(1, s) = 9000.5 + s;
    m.singleValues.at(1, s) = 8.5f + static_cast<float>(s);
    m.intValues.at(1, s) = static_cast<int16_t>(70 + s);
    m.longValues.at(1, s) = 600 + s;
    m.currencyValues.at(1, s) = 50000 + s;
  }
  m.doubleValues.at(1, 1) = 1234.5;
  m.singleValues.at(1, 2) = 2.25f;
  m.intValues.at(1, 3) = 7;
  m.longValues.at(1, 1) = -42;
  m.currencyValues.at(1, 2) = -15000;
  // The expected text comes from the formatter itself, so this test pins which value and picture
  // reach it, not how numbers look.
  const std::string expected = Formatted('N', "#,##0.00", 1234.5, 0, 0, 0, 0) + "\t" +
                               Formatted('S', "0.0", 0, 2.25f, 0, 0, 0) + "\t" +
                               Formatted('I', "0000", 0, 0, 7, 0, 0) + "\t" +
                               Formatted('L', "#0", 0, 0, 0, -42, 0) + "\t" +
                               Formatted('$', "0.00;(0.00)", 0, 0, 0, 0, -15000) + "\t";
  EXPECT_EQ(Data(), expected);
}

TEST_F(LineBuilderTest, NumericColumnsKeepTheJustifiedTextUntrimmed) {
  // A number that fits is as wide as its picture: 1.5 in "#0.00" gives " 1.50". One that doesn't
  // is written in full and filled to 26 characters, as 5 + 21 for "-0007" and 6 + 20 for "123.46",
  // with message 126. An empty picture gives an empty column and no message.
  struct Case {
    char type;
    std::string picture;
    double d;
    int16_t i;
    std::string column;
    bool tooShort;
  } cases[] = {
      {'N', "#0.00", 12.3, 0, "12.30", false},
      {'N', "#0.00", 1.5, 0, " 1.50", false},
      {'N', "#0.00", 0, 0, " 0.00", false},
      {'I', "0000", 0, 7, "0007", false},
      {'I', "0000", 0, -7, "-0007" + std::string(21, ' '), true},
      {'N', "#0.00", 123.456, 0, "123.46" + std::string(20, ' '), true},
      {'N', "", 42, 0, "", false},
  };
  for (const auto& c : cases) {
    // Field 0 gets a new picture while the builder stays, so a compiled picture kept from an
    // earlier case would show up as a wrong column.
    Define({{"V", c.type, 1, c.picture}, {"NEXT", 'C', 0, ""}});
    t.run.model.doubleValues.at(1, 1) = c.d;
    t.run.model.intValues.at(1, 1) = c.i;
    t.run.model.charValues.at(1, 0) = "after";
    // Drops the messages of the previous case, so each one is judged by its own.
    t.log.shown.clear();
    EXPECT_EQ(Data(), c.column + "\tafter\t") << c.picture << " " << c.d << " " << c.i;
    EXPECT_EQ(t.Shown(), c.tooShort ? std::vector<int>{126} : std::vector<int>{}) << c.picture;
  }
}

TEST_F(LineBuilderTest, UnlistedTypeLetterGivesTheCharacterValueAtItsSlot) {
  // Both letters name no known type. The value is read and trimmed like a character column, and
  // the numeric picture has no effect.
  Define({{"ODD", 'X', 1, "0.00"}, {"BLANK", ' ', 2, ""}});
  t.run.model.charValues.at(1, 1) = " left ";
  t.run.model.charValues.at(1, 2) = "";
  EXPECT_EQ(Data(), "left\t\t");
  EXPECT_TRUE(t.Shown().empty());
}

TEST_F(LineBuilderTest, UnlistedTypeLetterBeyondTheCharacterValuesGivesAnEmptyColumn) {
  Define({{"ODD", 'X', 3, ""}, {"A", 'C', 0, ""}});
  t.run.model.maxCharSlot = 0;
  // Rebuilds the character table with value slot 0 alone, so the first column's slot 3 lies past
  // its end. The column comes out empty and the next one is still read.
  t.run.model.charValues.Create(1, 0, std::string());
  t.run.model.charValues.at(1, 0) = "a";
  EXPECT_EQ(Data(), "\ta\t");
}

TEST_F(LineBuilderTest, ValueSlotOutsideItsTableIsARunTimeError) {
  // Unlike the unlisted letters above, a listed type gets no empty column for a slot past its
  // table: 9 is beyond 3, and the build raises an error.
  Define({{"A", 'I', 9, "0"}});
  EXPECT_THROW(Data(), FatalError);
}

TEST_F(LineBuilderTest, SteadyStateAllocatesNothing) {
  Define({{"NAME", 'C', 0, ""},
          {"AMOUNT", '$', 1, "#,##0.00"},
          {"COUNT", 'L', 2, "0000"},
          {"RATE", 'N', 3, "0.000"}});
  Model& m = t.run.model;
  m.charValues.at(1, 0) = "  SMITH\r\nJOHN ";
  m.currencyValues.at(1, 1) = 12345678;
  m.longValues.at(1, 2) = 12;
  m.doubleValues.at(1, 3) = 0.125;
  const std::string first = Data();  // pictures compiled, buffers grown
  // A short value between two long ones shows that the buffers keep their room when a line
  // shrinks.
  m.currencyValues.at(1, 1) = 5;
  Data();
  m.currencyValues.at(1, 1) = 12345678;
  const uint64_t before = testing::AllocationCount();
  // Calls BuildDataLine directly because Data returns a copy of the line, and that copy could
  // allocate by itself.
  for (int i = 0; i < 100; ++i) BuildDataLine(t.run, t.parts.Screen(), 1, builder);
  EXPECT_EQ(testing::AllocationCount() - before, 0u);
  EXPECT_EQ(builder.line, first);
}

}  // namespace
}  // namespace hv
