/*
 * Holds the lines a RecordFormatter makes from record bytes against those AppendDataLine makes
 * from the run's own tables. The fixture loads an eight-field definition; Sequential decodes a
 * record into the run's tables and formats it there, while a formatter compiled from the same
 * model does the same on its own copy. Text, events and raised errors must agree, and a repeated
 * line must allocate nothing. Several tests call SetUp again to read the definition afresh.
 */
#include "records/record_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dictionary/dictionary_reader.h"
#include "records/field_decoding.h"
#include "records/record_formatter.h"
#include "testing/allocation_count.h"
#include "testing/data_test_run.h"
#include "testing/dictionary_events.h"

namespace hv {
namespace {

// Odd has an unlisted type letter and shares character value 1 with Notes, so on a whole record
// both columns show the text of Notes, which is decoded later.
const char* const kLayout =
    "DEFINE FILE NAME: ALLTYPES\r\n"
    "DEFINE NUMBER OF FIELDS: 7\r\n"
    "DEFINE FIELD(0): Code; 4; CODE(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Small; 2; SMALL(0); I; N; 00000; 2\r\n"
    "DEFINE FIELD(2): Large; 4; LARGE(0); L; N; 0; 3\r\n"
    "DEFINE FIELD(3): Money; 8; MONEY(0); $; N; #,##0.00; 4\r\n"
    "DEFINE FIELD(4): Single; 4; SINGLE(0); S; N; 0.0; 5\r\n"
    "DEFINE FIELD(5): Double; 8; DOUBLE(0); N; N; 0.0; 6\r\n"
    "DEFINE FIELD(6): Odd; 3; ODD(1); X; C; ; 7\r\n"
    "DEFINE FIELD(7): Notes; 5; NOTES(1); C; C; ; 8\r\n"
    "DEFINE KEY(0)\r\n"
    "DEFINE KEY SEGMENT(Code): 0; 0;\r\n";

// A record of the layout, 38 bytes.
std::string Record(const std::string& code, int16_t small, int32_t large, int64_t money,
                   float single, double dbl, const std::string& notes) {
  // Bytes 30 to 32, the Odd field, are never filled and stay blank.
  std::string r(38, ' ');
  std::memcpy(r.data(), code.data(), std::min<size_t>(4, code.size()));
  std::memcpy(r.data() + 4, &small, 2);
  std::memcpy(r.data() + 6, &large, 4);
  std::memcpy(r.data() + 10, &money, 8);
  std::memcpy(r.data() + 18, &single, 4);
  std::memcpy(r.data() + 22, &dbl, 8);
  std::memcpy(r.data() + 33, notes.data(), std::min<size_t>(5, notes.size()));
  return r;
}

struct RecordLineTest : ::testing::Test {
  testing::TestDataRun t;
  testing::DictionaryEvents dictionaryEvents;
  testing::TempDir dir;
  Model& m = t.run.model;
  std::vector<PreparedPicture> pictures;

  void SetUp() override {
    ReadOptions quiet;
    quiet.reportFailure = false;
    ASSERT_TRUE(
        ReadDictionary(t.run, dictionaryEvents, 1, dir.Write("D.FYL", kLayout), "ALLTYPES", quiet));
    m.fileDefs.at(1).recLen = 38;
    m.recordBuffers.at(1).assign(38, ' ');
  }
  // The line as the run's own tables give it: the record decoded into them,
  // record after record.
  std::string Sequential(const std::string& record, std::vector<LineEvent>& events) {
    // The decode writes into the run's tables, so what this record does not hold still shows the
    // value left by the call before.
    m.recordBuffers.at(1) = record;
    UnpackRecord(t.run, 1);
    std::string line;
    AppendDataLine(m, 1, '\t', 0, pictures, line, events);
    return line;
  }
};

// Compares position by position, so the same events in another order count as different.
bool SameEvents(const std::vector<LineEvent>& a, const std::vector<LineEvent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].field != b[i].field || a[i].report.problem != b[i].report.problem ||
        a[i].report.start != b[i].report.start || a[i].end != b[i].end)
      return false;
  return true;
}

TEST_F(RecordLineTest, AMakersLinesAreTheRunsLinesInAnyOrder) {
  const std::vector<std::string> records = {
      Record("A001", 12, -7, 1234567, 1.5f, -2.25, "n\r\no"),
      Record(std::string("B\0 2", 4), -1, 2147483647, 0, 0.0f, 0.0, ""),
      Record("  C ", 32767, 0, -50000, -3.75f, 1e10, " x y "),
      Record("D004", 0, 42, 99999999999999, 2.0f, 0.5, "notes"),  // too long for #,##0.00
  };
  struct Case {
    const char* what;
    int16_t recLen;
  } cases[] = {
      {"whole records", 38},
      {"the record ends inside the long field", 7},  // later fields keep earlier values
      {"the record ends inside the notes", 35},
      {"the record ends inside the double", 25},
  };
  for (const Case& c : cases) {
    // Puts back the definition that the case before changed; the record length is then set again
    // for this one.
    SetUp();
    m.fileDefs.at(1).recLen = c.recLen;
    // Values from before the walk, which fields the records do not hold keep.
    m.intValues.at(1, 0) = 77;
    m.longValues.at(1, 0) = 88;
    m.currencyValues.at(1, 0) = 990000;
    m.singleValues.at(1, 0) = 1.25f;
    m.doubleValues.at(1, 0) = 6.5;
    m.charValues.at(1, 1) = "earlr";
    RecordFormatter maker;
    // Must come before the walk below, which overwrites the model's values: the formatter has to
    // start from the same values as the run. All records of a case have one length and leave the
    // same fields alone, which is why their order cannot matter.
    maker.Compile(m, 1, '\t', false);
    std::vector<std::string> lines;
    std::vector<std::vector<LineEvent>> events(records.size());
    for (size_t i = 0; i < records.size(); ++i) lines.push_back(Sequential(records[i], events[i]));
    // A worker gets the records in any order, after any other records.
    for (size_t k = records.size(); k-- > 0;) {
      // Text already in the line shows that events count from where the new line starts, not from
      // the start of the buffer; the run's events came from an empty line.
      std::string line = "before";
      std::vector<LineEvent> made;
      maker.Append(records[k], line, made);
      EXPECT_EQ(line, "before" + lines[k]) << c.what << ", record " << k;
      EXPECT_TRUE(SameEvents(made, events[k])) << c.what << ", record " << k;
    }
  }
  // The last record's numbers are too long for their pictures ("0" holds
  // one digit), each reported with where its text lies in the line.
  SetUp();
  std::vector<LineEvent> events;
  const std::string line = Sequential(records[3], events);
  // Large is 42, two digits for a picture of one, and money is the other; small, single and double
  // fit theirs.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].field, 2);
  EXPECT_EQ(events[1].field, 3);
  EXPECT_EQ(events[1].report.problem, NumberProblem::kTooShort);
  // 99999999999999 ten-thousandths are 9999999999.9999, which rounds up to these 17 characters,
  // far over the eight of the picture.
  EXPECT_EQ(line.substr(events[1].report.start, 17), "10,000,000,000.00");
  // The number ends at the separator before the single column, 2.0, so the separator itself is not
  // part of it.
  EXPECT_EQ(events[1].end, line.find("\t2.0\t"));
}

TEST_F(RecordLineTest, AnUnusablePictureRaisesErrorFiveAfterTheEventsBeforeIt) {
  m.fieldDefs.at(1, 1).picture = "0" + std::string(24, ' ');
  m.fieldDefs.at(1, 4).picture = "0.0;0.0;0.0;0.0" + std::string(10, ' ');  // a fourth section
  RecordFormatter maker;
  // Outside the try block: compiling a definition with a picture that cannot be used must not
  // raise, only making the line may.
  maker.Compile(m, 1, '\t', false);
  std::string line;
  std::vector<LineEvent> events;
  try {
    maker.Append(Record("A001", 12345, 7, 0, 1.0f, 0, ""), line, events);
    ADD_FAILURE() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.number(), err::kInvalidArgument);
  }
  // Fields 0 to 3 are formatted before field 4 raises, and of their numbers just small is too
  // long.
  ASSERT_EQ(events.size(), 1u);  // 12345 in "0"
  EXPECT_EQ(events[0].field, 1);
  EXPECT_EQ(line.substr(0, 10), "A001\t12345");
}

TEST_F(RecordLineTest, AValueSlotOutsideItsTableRaisesErrorNineWhereTheRunsLineDoes) {
  const std::string record = Record("A001", 12, -7, 123456700, 1.5f, -2.25, "notes");
  // The line so far when it raises error 9, by the run's tables or a maker.
  const auto lineUntilError = [&](bool maker) {
    // Declared outside the try block so that the part built before the error is still there to
    // return.
    std::string line;
    std::vector<LineEvent> events;
    try {
      if (maker) {
        RecordFormatter m1;
        m1.Compile(m, 1, '\t', false);
        m1.Append(record, line, events);
      } else {
        m.recordBuffers.at(1) = record;
        UnpackRecord(t.run, 1);
        AppendDataLine(m, 1, '\t', 0, pictures, line, events);
      }
      ADD_FAILURE() << "no error";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.number(), err::kSubscriptRange);
    }
    return line;
  };
  for (int16_t field : {int16_t{2}, int16_t{7}}) {
    // Without a fresh definition the second round would still stop at field 2 and never reach
    // field 7.
    SetUp();
    // Past the record's end, so that the decode leaves the field alone.
    m.fieldDefs.at(1, field).position = 99;
    // Field 2 takes the number path and field 7, of type C, the character path. Odd would not do
    // here, since its letter gives an empty column instead of an error.
    m.fieldDefs.at(1, field).slot = 99;
    const std::string expected = lineUntilError(false);
    // Each finished column ends in one tab, so the count is the number of the field that raised: 2
    // when code and small are done.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\t'), field) << field;
    EXPECT_EQ(lineUntilError(true), expected) << field;
  }
}

TEST_F(RecordLineTest, BuildingALineAllocatesNothingOnceItsBuffersHaveGrown) {
  RecordFormatter maker;
  maker.Compile(m, 1, '\t', false);
  const std::string record = Record("A001", 12, -7, 1234567, 1.5f, -2.25, "notes");
  std::string line;
  std::vector<LineEvent> events;
  // Lets line, events and the formatter's own buffers grow before counting; clear() below empties
  // the two but keeps their storage.
  maker.Append(record, line, events);
  const uint64_t before = testing::AllocationCount();
  for (int i = 0; i < 100; ++i) {
    line.clear();
    events.clear();
    maker.Append(record, line, events);
  }
  EXPECT_EQ(testing::AllocationCount() - before, 0u);
}

}  // namespace
}  // namespace hv
