#include "records/key_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "dictionary/create_file.h"
#include "dictionary/data_file.h"
#include "dictionary/dictionary_reader.h"
#include "dictionary/record_call.h"
#include "engine/record_engine.h"
#include "records/field_decoding.h"
#include "records/record_reads.h"
#include "testing/data_test_run.h"
#include "testing/dictionary_events.h"

namespace hv {
namespace {

// The record engine, with every operation it is asked noted and one
// operation made to fail on demand.
class ObservedEngine : public RecordManager {
 public:
  int16_t Call(int16_t op, std::string& positionBlock, char* data, uint16_t& dataLength,
               std::string& key, int16_t keyNumber) override {
    ops.push_back(op);
    if (op == failOp && passesBeforeFailing-- <= 0 && failures-- != 0) return failStatus;
    return engine.Call(op, positionBlock, data, dataLength, key, keyNumber);
  }
  // With answerRuns the engine hands out a run of records in one call.
  void GetRun(int16_t op, std::string& positionBlock, std::string& data, uint16_t dataLength,
              std::string& key, int16_t keyNumber, RecordRunOut& run) override {
    if (!answerRuns)
      return RecordManager::GetRun(op, positionBlock, data, dataLength, key, keyNumber, run);
    ops.push_back(op);
    engine.GetRun(op, positionBlock, data, dataLength, key, keyNumber, run);
  }
  // With answerPositions the engine answers a get and its address at once;
  // otherwise they come as two calls (the interface's own form).
  int16_t GetWithPosition(int16_t op, std::string& positionBlock, char* data, uint16_t& dataLength,
                          std::string& key, int16_t keyNumber, uint32_t& position) override {
    if (!answerPositions)
      return RecordManager::GetWithPosition(op, positionBlock, data, dataLength, key, keyNumber,
                                            position);
    ops.push_back(op);
    return engine.GetWithPosition(op, positionBlock, data, dataLength, key, keyNumber, position);
  }
  engine::RecordEngine engine;
  bool answerPositions = false;
  bool answerRuns = false;
  std::vector<int16_t> ops;
  int16_t failOp = -1;
  int16_t failStatus = 0;
  int passesBeforeFailing = 0;  // calls of failOp that succeed first
  int failures = -1;            // calls of failOp that fail then (-1: all)
};

// Records of 8 bytes: a 3-character code (key 0, duplicates allowed) and a
// 16-bit number, then filler.
const char* const kDictionary =
    "DEFINE FILE NAME: CODES\r\n"
    "DEFINE PAGE SIZE: 1024\r\n"
    "DEFINE NUMBER OF FIELDS: 2\r\n"
    "DEFINE FIELD(0): Code; 3; CODE(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Number; 2; NUMBER(0); I; N; 000; 2\r\n"
    "DEFINE FIELD(2): Filler; 3; FILL(1); C; C; ; 3\r\n"
    "DEFINE KEY(0)\r\n"
    "DEFINE KEY SEGMENT(Code): 1; 0;\r\n";

struct WalkTest : ::testing::Test {
  ObservedEngine rm;
  testing::TestDataRun t{&rm};
  testing::DictionaryEvents events;
  testing::TempDir dir;
  Model& m = t.run.model;
  int16_t status = 99;
  std::optional<RangeCursor> cursor;
  ReadStatus last;    // what the last call returned
  bool done = false;  // whether it said the range was done

  void Take(const ReadStatus& s) {
    last = s;
    status = s.code();
    done = s.rangeDone();
  }
  void Next(Decoding decoding = Decoding::kDecode) { Take(cursor->Next(decoding)); }
  // A cursor over the range, started.
  void Begin(const std::string& from = "", const std::string& to = "") {
    cursor.emplace(t.run, events, 1, from, to);
    Take(cursor->Start());
  }

  // Makes and opens CODES.DAT holding the given records, in this order.
  void Make(const std::vector<std::pair<std::string, int16_t>>& records) {
    ASSERT_TRUE(ReadDictionary(t.run, events, 1, dir.Write("HV6CRET.FYL", kDictionary), "CODES",
                               ReadOptions{}));
    OpenOptions creating;
    creating.createMissing = true;
    status = OpenDataFile(t.run, events, 1, dir.path(), creating);  // creates the missing file
    ASSERT_EQ(status, 0);
    for (const auto& [code, number] : records) {
      std::string& buffer = m.recordBuffers.at(1);
      buffer = code + std::string(1, static_cast<char>(number & 0xFF)) +
               static_cast<char>(number >> 8) + "...";
      int16_t length = 8;
      std::string key(3, ' ');
      status = RecordCall(t.run, 2, 1, length, key, 0);
      ASSERT_EQ(status, 0);
    }
    rm.ops.clear();
  }
  std::string Code() { return m.charValues.at(1, 0); }
  // Walks the range from its start to its end; the codes and numbers seen.
  std::string Walk(const std::string& from = "", const std::string& to = "") {
    Begin(from, to);
    std::string seen;
    while (status == 0) {
      seen += Code() + std::to_string(m.intValues.at(1, 0)) + " ";
      Next();
      if (done) break;
    }
    return seen;
  }
};

TEST_F(WalkTest, AnEmptyFileGivesMinus1AndStatus9Silently) {
  Make({});
  t.run.env.values.lockBias = 100;
  EXPECT_EQ(Walk(), "");
  EXPECT_EQ(status, -1);
  // What the caller reports (106: the file, the get, its status).
  EXPECT_EQ(last.what(), ReadStatus::What::kEmptyFile);
  EXPECT_TRUE(last.foundNothing());
  EXPECT_EQ(last.managerStatus(), 9);
  EXPECT_EQ(last.operation(), op::kGetFirst + 100);
  EXPECT_TRUE(t.log.shown.empty());
  EXPECT_EQ(t.parts.Screen().msg.lastStatus, 0);  // the caller's to set
}

TEST_F(WalkTest, OneRecordEndsWithoutAnotherRead) {
  Make({{"ONE", 1}});
  Begin();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Code(), "ONE");
  EXPECT_EQ(cursor->lowKey(), "ONE");
  EXPECT_EQ(cursor->highKey(), "ONE");
  EXPECT_NE(cursor->stopPosition(), 0);
  EXPECT_EQ(cursor->stopPosition(), cursor->position());
  rm.ops.clear();
  Next();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(done);
  EXPECT_TRUE(rm.ops.empty());
  EXPECT_EQ(cursor->resumePosition(), 0);
}

TEST_F(WalkTest, TheWholeFileInKeyOrderDuplicatesAsInserted) {
  Make({{"BBB", 1}, {"AAA", 2}, {"BBB", 3}, {"CCC", 4}, {"BBB", 5}});
  EXPECT_EQ(Walk(), "AAA2 BBB1 BBB3 BBB5 CCC4 ");
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(done);
}

TEST_F(WalkTest, ARecordManagerThatGivesPositionsIsAskedOnceARecord) {
  Make({{"BBB", 1}, {"AAA", 2}, {"BBB", 3}, {"CCC", 4}, {"BBB", 5}});
  const std::string twoCalls = Walk("AAA", "BBB");
  rm.answerPositions = true;
  rm.ops.clear();
  EXPECT_EQ(Walk("AAA", "BBB"), twoCalls);
  EXPECT_EQ(twoCalls, "AAA2 BBB1 BBB3 BBB5 ");
  // After the start, one get next a record and none after the last.
  const auto firstNext = std::find(rm.ops.begin(), rm.ops.end(), op::kGetNext);
  // Four records lie in the range and StartRange reads the first, which leaves three get nexts. A
  // separate address query between them, or a get after BBB5, would make the lists differ.
  EXPECT_EQ(std::vector<int16_t>(firstNext, rm.ops.end()), std::vector<int16_t>(3, op::kGetNext));
}

TEST_F(WalkTest, EveryOperationCarriesTheLockBias) {
  Make({{"AAA", 1}, {"BBB", 2}});
  t.run.env.values.lockBias = 100;
  EXPECT_EQ(Walk(), "AAA1 BBB2 ");
  ASSERT_FALSE(rm.ops.empty());
  for (int16_t op : rm.ops) EXPECT_GE(op, 100);
}

TEST_F(WalkTest, AShortHighKeyTakesEveryKeyBeginningWithIt) {
  // The character 7F sorts above digits and letters, so its record shows that the high key AB
  // reaches past AB2 and still stops before AC1.
  Make({{"AA1", 1}, {"AB1", 2}, {"AB2", 3}, {"AC1", 4}, {"AB\x7F", 5}});
  // The literal is split because a hex escape takes in all hex digits that follow it: joined up,
  // the 5 would become part of the escape instead of the record's number.
  EXPECT_EQ(Walk("AB", "AB"),
            "AB12 AB23 AB\x7F"
            "5 ");
  EXPECT_EQ(Walk("AA", "AB1"), "AA11 AB12 ");
  EXPECT_EQ(Walk("AC", ""), "AC14 ");
}

TEST_F(WalkTest, NothingBetweenTheKeysIs110OnlyWithTheReportSwitch) {
  Make({{"AAA", 1}, {"CCC", 2}});
  EXPECT_EQ(Walk("B", "B"), "");
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(t.log.shown.empty());
  Begin("B", "BZZ");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(last.what(), ReadStatus::What::kEmptyRange);
  EXPECT_TRUE(last.foundNothing());
  // The start is the record beyond the end: the last status is the
  // address query's.
  EXPECT_EQ(last.managerStatus(), 0);
  // The keys are left as given (110 shows them).
  EXPECT_EQ(KeyToText(t.run, cursor->lowKey(), 1), "B");
  EXPECT_EQ(KeyToText(t.run, cursor->highKey(), 1), "BZZ");
  // No record at or above the low key: the get's 9.
  EXPECT_EQ(Walk("CCD", "CCD"), "");
  EXPECT_EQ(last.what(), ReadStatus::What::kEmptyRange);
  EXPECT_EQ(last.managerStatus(), 9);
  // Beyond the last record there is nothing either.
  EXPECT_EQ(Walk("D", "E"), "");
  EXPECT_EQ(status, -1);
}

TEST_F(WalkTest, AFailedAddressQueryLeavesNoCurrentPosition) {
  Make({{"AAA", 1}, {"BBB", 2}});
  std::string key;
  int32_t position = -1;
  status = GetRecord(t.run, 1, op::kGetFirst, key, position).code();
  ASSERT_EQ(status, 0);
  EXPECT_GT(position, 0);
  rm.failOp = op::kGetPosition;
  rm.failStatus = 8;
  status = GetRecord(t.run, 1, op::kGetNext, key, position).code();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(key, "BBB");
  EXPECT_EQ(position, 0);
  EXPECT_EQ(m.recordBuffers.at(1).substr(0, 3), "BBB");  // kept across the query
}

TEST_F(WalkTest, WithoutAnEndTheWalkRunsToTheEndOfTheFile) {
  Make({{"AAA", 1}, {"BBB", 2}, {"CCC", 3}});
  rm.failOp = op::kGetGreater;
  rm.failStatus = 2;
  EXPECT_EQ(Walk("AAA", "AAA"), "AAA1 BBB2 CCC3 ");
  EXPECT_EQ(status, 9);
  EXPECT_EQ(cursor->stopPosition(), 0);
}

TEST_F(WalkTest, AnAbandonedWalkResumesAfterItsLastRecord) {
  Make({{"AAA", 1}, {"BBB", 2}, {"CCC", 3}, {"DDD", 4}});
  Begin();
  Next();  // hands out AAA, reads BBB
  ASSERT_EQ(Code(), "BBB");
  // The caller gives up before BBB is written, then starts the same
  // cursor again.
  Take(cursor->Start());
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Code(), "BBB");
  EXPECT_EQ(m.recordBuffers.at(1).substr(0, 3), "BBB");  // the record itself, not its address
  std::string seen;
  while (status == 0 && !done) {
    seen += Code();
    Next();
  }
  EXPECT_EQ(seen, "BBBCCCDDD");
  // Done: the cursor's next walk starts at the beginning again.
  Take(cursor->Start());
  ASSERT_EQ(status, 0);
  seen.clear();
  while (status == 0 && !done) {
    seen += Code();
    Next();
  }
  EXPECT_EQ(seen, "AAABBBCCCDDD");
}

TEST_F(WalkTest, AResumePointThatIsGoneStartsTheRangeAgain) {
  Make({{"AAA", 1}, {"BBB", 2}, {"CCC", 3}});
  Begin();
  Next();  // hands out AAA, reads BBB: the walk resumes after AAA
  ASSERT_EQ(Code(), "BBB");
  // AAA is gone meanwhile: the read at its address finds no record there.
  rm.failOp = op::kGetDirect;
  rm.failStatus = status::kBadRecordAddress;
  rm.failures = 1;
  Take(cursor->Start());
  ASSERT_EQ(status, 0);
  std::string seen;
  while (status == 0 && !done) {
    seen += Code();
    Next();
  }
  EXPECT_EQ(seen, "AAABBBCCC") << "the range from its start again";
  EXPECT_EQ(cursor->resumePosition(), 0);
}

TEST_F(WalkTest, AnOperationOutsideTheReadsIs104) {
  Make({{"AAA", 1}});
  std::string key;
  int32_t position = 0;
  const ReadStatus s = GetRecord(t.run, 1, 2, key, position);
  EXPECT_EQ(s.code(), -1);
  EXPECT_EQ(s.what(), ReadStatus::What::kBadOperation);
  EXPECT_EQ(s.operation(), 2);  // 104 shows it
  EXPECT_TRUE(rm.ops.empty());
  EXPECT_TRUE(t.log.shown.empty());
}

TEST_F(WalkTest, AFailedReadSaysWhatWasAskedAndDrawsNothing) {
  Make({{"AAA", 1}});
  std::string key = "ZZZ";
  int32_t position = 0;
  const ReadStatus s = GetRecord(t.run, 1, op::kGetGreaterOrEqual, key, position);
  EXPECT_EQ(s.code(), 9);
  EXPECT_EQ(s.what(), ReadStatus::What::kFailed);
  EXPECT_EQ(s.managerStatus(), 9);
  EXPECT_EQ(s.operation(), op::kGetGreaterOrEqual);
  EXPECT_EQ(KeyToText(t.run, key, 1), "ZZZ");  // the key sought is kept
  EXPECT_TRUE(t.log.shown.empty());
  EXPECT_EQ(t.parts.Screen().msg.lastStatus, 0);
}

// What a walk of Next calls (bytes only) leaves: every record's
// bytes, key and where the walk stood, then how it ended and the slot's
// state after the last call.
struct WalkTrace {
  std::vector<std::string> records, keys;
  std::vector<int32_t> positions, resumes;
  int16_t status = 0;
  bool done = false;
  std::string keyBuffer, recordBuffer;
  int32_t currentPos = 0, resumePos = 0;
  int16_t lastOperation = 0;
  // The defaulted comparison covers all members, so one added later is compared without a change
  // here.
  bool operator==(const WalkTrace&) const = default;
};

TEST_F(WalkTest, ARunOfRecordsIsWhatNextCallsHandOutOneByOne) {
  struct Case {
    const char* from;
    const char* to;
    int most;            // records a run
    bool answerRuns;     // the engine hands out the run (else call by call)
    int failAfter = -1;  // get nexts that succeed before one fails with 2
    // Bytes the data buffer has beyond a record: a get leaves them as they
    // were.
    size_t spare = 0;
  };
  const Case cases[] = {
      {"", "", 2, false},       {"", "", 2, true},        {"", "", 7, true},
      {"", "", 1, true},        {"ABB", "BBB", 3, true},  {"ABB", "BBB", 2, false},
      {"", "", 3, false, 4},    {"", "", 3, false, 0},    {"", "", 7, true, -1, 0},
      {"", "", 7, true, -1, 5}, {"", "", 3, true, -1, 5}, {"ABB", "BBB", 2, true, -1, 5},
  };
  Make({{"BBB", 1},
        {"AAA", 2},
        {"BBB", 3},
        {"CCC", 4},
        {"ABB", 5},
        {"ACC", 6},
        {"BAA", 7},
        {"DDD", 8}});
  for (const Case& c : cases) {
    const auto walk = [&](bool runs) {
      rm.answerRuns = c.answerRuns;
      rm.failOp = -1;
      m.recordBuffers.at(1).assign(8 + c.spare, '#');
      Begin(c.from, c.to);  // a new cursor: nothing to resume
      EXPECT_EQ(status, 0);
      if (c.failAfter >= 0) {
        rm.failOp = op::kGetNext;
        rm.failStatus = 2;
        rm.passesBeforeFailing = c.failAfter;
      }
      WalkTrace trace;
      const FileDef& file = m.fileDefs.at(1);
      const RangeCursor& range = *cursor;
      RecordRunOut run;
      run.most = c.most;
      const size_t recordSize = m.recordBuffers.at(1).size();
      const size_t keySize = m.keyBuffers.at(1).size();
      int32_t before = range.position();
      while (status == 0 && !done) {
        if (runs) {
          Take(cursor->NextRun(run));
          for (size_t i = 0; i < static_cast<size_t>(run.count); ++i) {
            trace.records.push_back(run.records.substr(i * recordSize, recordSize));
            trace.keys.push_back(run.keys.substr(i * keySize, keySize));
            trace.positions.push_back(static_cast<int32_t>(run.positions[i]));
            trace.resumes.push_back(before);
            before = static_cast<int32_t>(run.positions[i]);
          }
        } else {
          Next(Decoding::kBytesOnly);
          if (status != 0 || done) break;
          trace.records.push_back(m.recordBuffers.at(1));
          trace.keys.push_back(m.keyBuffers.at(1));
          trace.positions.push_back(range.position());
          trace.resumes.push_back(range.resumePosition());
        }
      }
      trace.status = status;
      trace.done = done;
      trace.keyBuffer = m.keyBuffers.at(1);
      trace.recordBuffer = m.recordBuffers.at(1);
      trace.currentPos = range.position();
      trace.resumePos = range.resumePosition();
      trace.lastOperation = file.lastOperation;
      done = false;
      return trace;
    };
    const WalkTrace oneByOne = walk(false);
    const WalkTrace inRuns = walk(true);
    EXPECT_TRUE(inRuns == oneByOne)
        << c.from << "-" << c.to << " most " << c.most << " runs " << c.answerRuns << " fail after "
        << c.failAfter << " spare " << c.spare;
    EXPECT_EQ(oneByOne.records.size(), c.failAfter >= 0 ? static_cast<size_t>(c.failAfter)
                                       : *c.from != 0   ? 4u  // ACC BAA BBB BBB
                                                        : 7u)
        << "every record but the first, which Start reads";
  }
}

}  // namespace
}  // namespace hv
