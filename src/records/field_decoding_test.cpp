/*
 * Checks the decoding of records and keys against a small dictionary with one field of each type
 * letter, one of an unlisted letter and a second character field. The fixture reads that
 * dictionary into slot 1 and fills a blank 38-byte record; the tests poke bytes into it, unpack,
 * and look at the value tables. Further tests bend the definitions to reach the error paths,
 * compare FieldDecoder with UnpackFields record by record, and turn packed keys into text.
 */
#include "records/field_decoding.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dictionary/dictionary_reader.h"
#include "testing/data_test_run.h"
#include "testing/dictionary_events.h"

namespace hv {
namespace {

// The fields lie end to end, from offset 0: Code 0, Small 4, Large 6, Money 10, Single 18, Double
// 22, Odd 30 and Notes 33, ending at 38. The offsets in the tests depend on these lengths. The
// number of fields is the last field's number, 7, for eight fields.
const char* const kLayout =
    "DEFINE FILE NAME: ALLTYPES\r\n"
    "DEFINE NUMBER OF FIELDS: 7\r\n"
    "DEFINE FIELD(0): Code; 4; CODE(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Small; 2; SMALL(0); I; N; 00000; 2\r\n"
    "DEFINE FIELD(2): Large; 4; LARGE(0); L; N; 0; 3\r\n"
    "DEFINE FIELD(3): Money; 8; MONEY(0); $; N; 0.0000; 4\r\n"
    "DEFINE FIELD(4): Single; 4; SINGLE(0); S; N; 0.0; 5\r\n"
    "DEFINE FIELD(5): Double; 8; DOUBLE(0); N; N; 0.0; 6\r\n"
    "DEFINE FIELD(6): Odd; 3; ODD(1); X; C; ; 7\r\n"
    "DEFINE FIELD(7): Notes; 5; NOTES(1); C; C; ; 8\r\n"
    "DEFINE KEY(0)\r\n"
    "DEFINE KEY SEGMENT(Code): 0; 0;\r\n"
    "DEFINE KEY SEGMENT(Small): 0; 0;\r\n";

struct DecodeTest : ::testing::Test {
  testing::TestDataRun t;
  testing::DictionaryEvents events;
  testing::TempDir dir;
  Model& m = t.run.model;

  void SetUp() override {
    ReadOptions quiet;
    quiet.reportFailure = false;
    ASSERT_TRUE(ReadDictionary(t.run, events, 1, dir.Write("D.FYL", kLayout), "ALLTYPES", quiet));
    m.fileDefs.at(1).recLen = 38;
    m.recordBuffers.at(1).assign(38, ' ');
  }
  // Offsets count from 0, one less than a field's position. The explicit size lets NUL bytes
  // through, and the range must stay within the 38 bytes.
  void Put(size_t at, const void* bytes, size_t n) {
    std::memcpy(m.recordBuffers.at(1).data() + at, bytes, n);
  }
  void Unpack() { UnpackRecord(t.run, 1); }
};

TEST_F(DecodeTest, EachTypeFromItsBytes) {
  Put(0, "A\0 B", 4);
  Put(4, "\xFF\xFF", 2);
  Put(6, "\x00\x00\x00\x80", 4);
  Put(10, "\x05\0\0\0\0\0\0\0", 8);
  const float single = 1.5f;
  const double dbl = -2.25;
  Put(18, &single, 4);
  Put(22, &dbl, 8);
  // Only four of the five bytes are written; the last blank of the expected value comes from the
  // buffer SetUp filled.
  Put(33, "x\r\n ", 4);
  Unpack();
  EXPECT_EQ(m.charValues.at(1, 0), std::string("A\0 B", 4));
  EXPECT_EQ(m.intValues.at(1, 0), -1);
  EXPECT_EQ(m.longValues.at(1, 0), INT32_MIN);
  EXPECT_EQ(m.currencyValues.at(1, 0), 5);  // 0.0005
  EXPECT_EQ(m.singleValues.at(1, 0), 1.5f);
  EXPECT_EQ(m.doubleValues.at(1, 0), -2.25);
  EXPECT_EQ(m.charValues.at(1, 1), "x\r\n  ");
}

TEST_F(DecodeTest, AShortRecordKeepsTheValuesOfFieldsBeyondIt) {
  Put(0, "WXYZ", 4);
  Put(4, "\x07\x00", 2);
  Put(6, "\x09\x00\x00\x00", 4);
  Put(33, "notes", 5);
  Unpack();
  m.recordBuffers.at(1).assign(38, '\x01');
  // The long field starts at offset 6, so one of its four bytes is left and it keeps 9. The notes
  // start at 33, past the record, and are skipped.
  m.fileDefs.at(1).recLen = 7;  // ends inside the long field
  Unpack();
  EXPECT_EQ(m.charValues.at(1, 0), std::string(4, '\x01'));
  EXPECT_EQ(m.intValues.at(1, 0), 0x0101);
  EXPECT_EQ(m.longValues.at(1, 0), 9);  // only part of it is there
  EXPECT_EQ(m.charValues.at(1, 1), "notes");
  // Two bytes of the notes remain, at offsets 33 and 34, and the other three places turn to blanks
  // instead of keeping "tes".
  m.fileDefs.at(1).recLen = 35;  // ends inside the character field
  Unpack();
  EXPECT_EQ(m.charValues.at(1, 1), "\x01\x01   ");
}

TEST_F(DecodeTest, AnUnlistedLetterDecodesNothing) {
  m.fieldDefs.at(1, 7).dataType = 'Z';  // the notes, whose value slot the odd field names too
  m.charValues.at(1, 1) = "keep!";
  Put(30, "abc", 3);
  Unpack();
  EXPECT_EQ(m.charValues.at(1, 1), "keep!");
}

// Field numbers and value slots outside their tables are run-time error 9;
// the fields before the bad one are decoded first.
TEST_F(DecodeTest, AnIndexOutsideItsTableIsErrorNineAfterTheFieldsBeforeIt) {
  const auto expectError9 = [&] {
    try {
      UnpackRecord(t.run, 1);
      // Reached only when UnpackRecord returns without throwing.
      ADD_FAILURE() << "no error";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.number(), err::kSubscriptRange);
    }
  };
  Put(0, "ABCD", 4);
  m.fileDefs.at(1).lastField = static_cast<int16_t>(m.fieldDefs.bound() + 1);
  expectError9();
  EXPECT_EQ(m.charValues.at(1, 0), "ABCD");
  m.fileDefs.at(1).lastField = 7;
  // The code is field 0 and the bad slot is on field 2, so "EFGH" must arrive before the error.
  m.fieldDefs.at(1, 2).slot = static_cast<int16_t>(m.longValues.bound() + 1);
  Put(0, "EFGH", 4);
  expectError9();
  EXPECT_EQ(m.charValues.at(1, 0), "EFGH");
  m.fieldDefs.at(1, 2).slot = -1;
  expectError9();
}

// A planned decode gives every value table what UnpackFields gives, record
// after record, for whole records and records that end inside a field; a
// definition whose decode raises has no plan.
TEST_F(DecodeTest, APlannedDecodeIsUnpackFields) {
  struct Case {
    const char* what;
    int16_t recLen;
    size_t recordSize;
  } cases[] = {{"whole records", 38, 38},
               {"the record ends inside the large field", 7, 38},
               {"the record ends inside the notes", 35, 38},
               {"the buffer is shorter than the record", 38, 30}};
  for (const Case& c : cases) {
    // Reads the dictionary again for each case, so that no recLen or value is carried over from
    // the case before.
    SetUp();
    m.fileDefs.at(1).recLen = c.recLen;
    // Recognisable values, so that a field which must be left alone can be told from one that was
    // stored. With recLen 7 the double and the notes have to keep theirs.
    m.intValues.at(1, 0) = 77;
    m.doubleValues.at(1, 0) = 6.5;
    m.charValues.at(1, 1) = "earlr";
    // Copied after the values are set, so both models start equal and a field that both decodes
    // skip still compares equal.
    Model planned = m;
    FieldDecoder decoder;
    ASSERT_TRUE(decoder.Plan(planned, 1, c.recordSize)) << c.what;
    ASSERT_TRUE(decoder.PlannedFor(c.recordSize));
    EXPECT_FALSE(decoder.PlannedFor(c.recordSize + 1));
    for (int r = 0; r < 3; ++r) {
      std::string record(c.recordSize, static_cast<char>('a' + r));
      // Changes the low byte of the small integer on its own, so the record is not one repeated
      // character.
      record[4] = static_cast<char>(r);
      UnpackFields(m, 1, record);
      decoder.Decode(record, RowsOf(planned, 1));
      EXPECT_EQ(planned.charValues.at(1, 0), m.charValues.at(1, 0)) << c.what;
      EXPECT_EQ(planned.charValues.at(1, 1), m.charValues.at(1, 1)) << c.what;
      EXPECT_EQ(planned.intValues.at(1, 0), m.intValues.at(1, 0)) << c.what;
      EXPECT_EQ(planned.longValues.at(1, 0), m.longValues.at(1, 0)) << c.what;
      EXPECT_EQ(planned.currencyValues.at(1, 0), m.currencyValues.at(1, 0)) << c.what;
      // Compares the bits, since a NaN is not equal to itself and would fail an ordinary
      // comparison.
      EXPECT_EQ(std::memcmp(&planned.singleValues.at(1, 0), &m.singleValues.at(1, 0), 4), 0);
      EXPECT_EQ(std::memcmp(&planned.doubleValues.at(1, 0), &m.doubleValues.at(1, 0), 8), 0);
    }
  }
  FieldDecoder decoder;
  m.fieldDefs.at(1, 2).slot = static_cast<int16_t>(m.longValues.bound() + 1);
  EXPECT_FALSE(decoder.Plan(m, 1, 38)) << "a value slot outside its table";
  // With recLen 5 the long field, at position 7, is skipped before its slot is looked at, so the
  // bad slot set above no longer prevents a plan.
  m.fileDefs.at(1).recLen = 5;  // the long field lies past the record: never stored
  EXPECT_TRUE(decoder.Plan(m, 1, 38));
  m.fileDefs.at(1).lastField = static_cast<int16_t>(m.fieldDefs.bound() + 1);
  EXPECT_FALSE(decoder.Plan(m, 1, 38)) << "a field number outside the definitions";
}

TEST_F(DecodeTest, KeyToTextByTheTypeList) {
  m.keyDefs.at(1, 0).typeList = "/C4/I5" + std::string(14, ' ');
  const std::pair<std::string, std::string> cases[] = {
      {std::string("AB12\x2A\x00", 6), "AB1200042"},
      {std::string("AB12\xFF\xFF", 6), "AB12-00001"},
      {"AB1", "AB1"},                        // the key ends inside the first segment
      {std::string("AB12\x2A", 5), "AB12"},  // the integer is cut short
      {"", ""},
  };
  // For the first key, "C4" takes "AB12" and "I5" reads 2A 00 as 42, shown in five digits. "AB1"
  // runs out within the first segment, which ends the walk with what was there.
  for (const auto& [key, text] : cases) EXPECT_EQ(KeyToText(t.run, key, 1), text);
  // Lower-case letters and blanks around items are accepted. "q9" has no width and takes no bytes,
  // "i0" reads 05 00 and shows 5 without padding, and "c1" takes the final "Z".
  m.keyDefs.at(1, 0).typeList = " /c2/q9/i0/ c1 ";
  EXPECT_EQ(KeyToText(t.run, std::string("AB\x05\x00Z", 5), 1), "AB5Z");
}

}  // namespace
}  // namespace hv
