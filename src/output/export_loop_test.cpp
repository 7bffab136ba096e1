// The export loop against a real data file, at one job and with workers:
// what becomes of the output for every way a file's export ends (the one
// rule every sink follows), and that the observer sees the same calls in
// the same order, each record's events only once every piece before it is
// in the sink.
#include "output/export_loop.h"

#include "output/batch_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "dictionary/data_file.h"
#include "dictionary/dictionary_reader.h"
#include "dictionary/record_call.h"
#include "engine/record_engine.h"
#include "platform/record_codes.h"
#include "testing/allocation_count.h"
#include "testing/data_test_run.h"
#include "testing/dictionary_events.h"

namespace hv::output {
namespace {

// The engine, with get next number `failAt` (from 1) and every one after it
// answered by `failStatus`.
class FailingEngine : public RecordManager {
 public:
  int16_t Call(int16_t op, std::string& positionBlock, char* data, uint16_t& dataLength,
               std::string& key, int16_t keyNumber) override {
    if (op % 100 == op::kGetNext && failAt > 0 && ++nexts >= failAt) return failStatus;
    return engine.Call(op, positionBlock, data, dataLength, key, keyNumber);
  }
  engine::RecordEngine engine;
  int failAt = 0;
  int16_t failStatus = 0;
  int nexts = 0;
};

// Records of 5 bytes: a unique 3-character code (key 0) and a number.
const char* const kDictionary =
    "DEFINE FILE NAME: CODES\r\n"
    "DEFINE PAGE SIZE: 1024\r\n"
    "DEFINE NUMBER OF FIELDS: 1\r\n"
    "DEFINE FIELD(0): Code; 3; CODE(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Number; 2; NUMBER(0); I; N; 000; 2\r\n"
    "DEFINE KEY(0)\r\n"
    "DEFINE KEY SEGMENT(Code): 0; 0;\r\n";

// A piece is the record's code and a line end; its caption the code. A
// record numbered a multiple of 7 raises an event, and the record whose
// code is `raiseAt` raises once its event is made.
class CodeFormat : public RecordFormat {
 public:
  std::string raiseAt;
  std::unique_ptr<RecordEncoder> NewEncoder() const override {
    return std::make_unique<Encoder>(raiseAt);
  }

 private:
  struct Encoder : RecordEncoder {
    explicit Encoder(std::string raise) : raiseAt(std::move(raise)) {}
    void Format(std::string_view record, std::string& piece, std::vector<RecordEvent>& events,
                std::string& caption) override {
      const std::string_view code = record.substr(0, 3);
      caption.append(code);
      piece.append(code);
      if (std::stoi(std::string(code.substr(1))) % 7 == 0) events.push_back(RecordEvent{0, {}, 3});
      if (code == raiseAt) throw std::runtime_error("a picture that cannot be used");
      piece.append("\n");
    }
    std::string raiseAt;
  };
};

// The output in memory, made to fail on demand.
struct MemorySink : RecordSink {
  std::string bytes;
  int failWriteAt = -1;  // the write call that fails (from 0)
  bool failCommit = false;
  int writes = 0;
  bool open = false, committed = false, discarded = false;

  OutputFault Open() override {
    open = true;
    bytes = "HEAD\n";
    return {};
  }
  OutputFault Write(std::string_view pieces, int64_t) override {
    if (writes++ == failWriteAt) return OutputFault{61, "writing X.TXT"};
    bytes.append(pieces);
    return {};
  }
  OutputFault Commit() override {
    if (failCommit) return OutputFault{70, "renaming X.TXT.new to X.TXT"};
    committed = true;
    open = false;
    return {};
  }
  void Discard() noexcept override {
    if (!open) return;
    discarded = true;
    open = false;
  }
};

// Every call in order; a verdict or a raise before a given record.
struct LogObserver : ExportObserver {
  const MemorySink& sink;
  int64_t abortAt = 0, endAt = 0, raiseAt = 0;
  std::string log;
  explicit LogObserver(const MemorySink& s) : sink(s) {}

  Verdict BeforeRecord(int64_t number) override {
    if (number == raiseAt) throw std::runtime_error("a stop signal");
    if (number == abortAt) return Verdict::kAbort;
    if (number == endAt) return Verdict::kEnd;
    return Verdict::kWrite;
  }
  void Seen(int64_t number, std::string_view caption) override {
    if (number % 50 == 0)
      log += "seen " + std::to_string(number) + " " + std::string(caption) + "\n";
  }
  void Events(int64_t number, std::span<const RecordEvent> events,
              std::string_view piece) override {
    // Every piece before this record's is in the sink.
    log += "events " + std::to_string(number) + " x" + std::to_string(events.size()) + " '" +
           std::string(piece) + "' after " + std::to_string(sink.bytes.size()) + " bytes\n";
  }
  void Progress(int64_t done, int64_t total, bool whole) override {
    if (whole) log += "progress " + std::to_string(done) + " of " + std::to_string(total) + "\n";
  }
  void Finishing() override { log += "finishing\n"; }
};

struct Case {
  const char* what;
  int records = 300;
  int failNextAt = 0;
  int failWriteAt = -1;
  bool failCommit = false;
  int64_t abortAt = 0, endAt = 0, raiseAt = 0;
  std::string encoderRaiseAt = "";
  // Expected.
  bool committed = false;
  int64_t written = 0;
  int16_t endStatus = 0;
  bool raises = false;
  int fault = 0;
};

struct Outcome {
  std::string log;
  std::string bytes;
  bool committed = false, discarded = false, raised = false;
  ExportLoopResult result;
  std::string cursorKey;
};

// Code i of 36 * 36 * 36: three of 0-9 A-Z.
std::string Code36(int i) {
  const char* const digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return {digits[i / 1296 % 36], digits[i / 36 % 36], digits[i % 36]};
}

std::string Code(int i) {
  char code[8];
  std::snprintf(code, sizeof code, "C%02d", i % 100);
  return std::string(code).substr(0, 3);
}

Outcome Export(const Case& c, int jobs) {
  FailingEngine rm;
  testing::TestDataRun t{&rm};
  testing::DictionaryEvents events;
  testing::TempDir dir;
  EXPECT_TRUE(ReadDictionary(t.run, events, 1, dir.Write("HV6CRET.FYL", kDictionary), "CODES",
                             ReadOptions{}));
  OpenOptions creating;
  creating.createMissing = true;
  int16_t status = OpenDataFile(t.run, events, 1, dir.path(), creating);  // creates the file
  EXPECT_EQ(status, 0);
  for (int i = 0; i < c.records && i < 100; ++i) {
    t.run.model.recordBuffers.at(1) = Code(i) + "..";
    int16_t length = 5;
    std::string key(3, ' ');
    status = RecordCall(t.run, op::kInsert, 1, length, key, 0);
    EXPECT_EQ(status, 0);
  }
  rm.failAt = c.failNextAt;
  rm.failStatus = status::kIoError;

  MemorySink sink;
  sink.failWriteAt = c.failWriteAt;
  sink.failCommit = c.failCommit;
  CodeFormat format;
  format.raiseAt = c.encoderRaiseAt;
  LogObserver observer(sink);
  observer.abortAt = c.abortAt;
  observer.endAt = c.endAt;
  observer.raiseAt = c.raiseAt;
  RangeCursor cursor(t.run, events, 1);
  Outcome o;
  try {
    o.result = ExportRecords(cursor, format, sink, observer, ExportLoopOptions{jobs});
  } catch (const std::runtime_error&) {
    o.raised = true;
  }
  o.log = observer.log;
  o.bytes = sink.bytes;
  o.committed = sink.committed;
  o.discarded = sink.discarded;
  o.cursorKey = std::string(cursor.key());
  return o;
}

TEST(ExportLoop, EveryEndCommitsOrDiscardsByOneRuleAtAnyJobs) {
  // 100 records C00..C99 (the file holds no more than 100 codes).
  const Case cases[] = {
      {.what = "complete", .records = 100, .committed = true, .written = 100, .endStatus = -1},
      {.what = "Esc before record 40",
       .records = 100,
       .abortAt = 40,
       .committed = true,
       .written = 39,
       .endStatus = -1},
      {.what = "the user's quit before record 2",
       .records = 100,
       .endAt = 2,
       .committed = true,
       .written = 1,
       .endStatus = -1},
      {.what = "get next 30 fails",
       .records = 100,
       .failNextAt = 30,
       .committed = false,
       .written = 30,
       .endStatus = status::kIoError},
      {.what = "the first write fails",
       .records = 100,
       .failWriteAt = 0,
       .committed = false,
       .written = 7,
       .endStatus = 0,  // cut short: the walk did not end
       .fault = 61},
      {.what = "the commit fails",
       .records = 100,
       .failCommit = true,
       .committed = false,
       .written = 100,
       .endStatus = -1,
       .fault = 70},
      {.what = "the observer raises before record 60",
       .records = 100,
       .raiseAt = 60,
       .committed = false,
       .written = 59,
       .endStatus = 0,
       .raises = true},
      {.what = "record 43's encoder raises",
       .records = 100,
       .encoderRaiseAt = "C42",
       .committed = false,
       .written = 42,
       .endStatus = 0,
       .raises = true},
      {.what = "an empty file", .records = 0, .committed = true, .written = 0, .endStatus = -1},
  };
  for (const Case& c : cases) {
    const Outcome one = Export(c, 1);
    EXPECT_EQ(one.committed, c.committed) << c.what;
    EXPECT_EQ(one.discarded, !c.committed) << c.what;
    EXPECT_EQ(one.raised, c.raises) << c.what;
    EXPECT_EQ(one.result.fault.error, c.fault) << c.what;
    if (!c.raises) {
      EXPECT_EQ(one.result.written, c.written) << c.what;
      EXPECT_EQ(one.result.endStatus, c.endStatus) << c.what;
      EXPECT_EQ(one.result.aborted, c.abortAt != 0) << c.what;
    }
    if (c.committed) {
      std::string expected = "HEAD\n";
      for (int i = 0; i < c.written; ++i) expected += Code(i) + "\n";
      EXPECT_EQ(one.bytes, expected) << c.what;
    }
    for (int jobs : {2, 5}) {
      const Outcome many = Export(c, jobs);
      EXPECT_EQ(many.log, one.log) << c.what << " at " << jobs << " jobs";
      EXPECT_EQ(many.bytes, one.bytes) << c.what << " at " << jobs << " jobs";
      EXPECT_EQ(many.committed, one.committed) << c.what << " at " << jobs << " jobs";
      EXPECT_EQ(many.raised, one.raised) << c.what << " at " << jobs << " jobs";
      EXPECT_EQ(many.result.written, one.result.written) << c.what << " at " << jobs << " jobs";
      EXPECT_EQ(many.cursorKey, one.cursorKey) << c.what << " at " << jobs << " jobs";
    }
  }
}

TEST(ExportLoop, EventsComeOnceThePiecesBeforeThemAreWritten) {
  Case c{.what = "complete", .records = 100, .committed = true, .written = 100, .endStatus = -1};
  for (int jobs : {1, 4}) {
    const Outcome o = Export(c, jobs);
    // Record 8 (C07) raises the first event: "HEAD\n" and 7 pieces of 4
    // bytes are in the sink by then.
    // Record 1 (C00) raises the first event, with nothing but the header
    // in the sink; record 8 (C07) the next, with 7 pieces of 4 bytes.
    EXPECT_EQ(o.log.find("events 1 x1 'C00\n' after 5 bytes\nevents 8 x1 'C07\n' after 33 bytes\n"),
              o.log.find("events"))
        << o.log;
    EXPECT_NE(o.log.find("events 99 x1 'C98\n' after 397 bytes\n"), std::string::npos) << o.log;
    const std::string end = "finishing\nprogress 100 of 100\n";
    EXPECT_EQ(o.log.substr(o.log.size() - std::min(o.log.size(), end.size())), end) << o.log;
  }
}

TEST(ExportLoop, TheCursorStandsOnTheLastRecordTheObserverSaw) {
  const Case c{.what = "Esc before record 40",
               .records = 100,
               .abortAt = 40,
               .committed = true,
               .written = 39,
               .endStatus = -1};
  for (int jobs : {1, 3}) EXPECT_EQ(Export(c, jobs).cursorKey, "C39") << jobs << " jobs";
}

// A piece a record that allocates nothing: the code and a line end.
struct QuietFormat : RecordFormat {
  struct Encoder : RecordEncoder {
    void Format(std::string_view record, std::string& piece, std::vector<RecordEvent>&,
                std::string& caption) override {
      caption.append(record.substr(0, 3));
      piece.append(record.substr(0, 3));
      piece.push_back('\n');
    }
  };
  std::unique_ptr<RecordEncoder> NewEncoder() const override { return std::make_unique<Encoder>(); }
};

struct CountingSink : RecordSink {
  uint64_t bytes = 0;
  OutputFault Open() override { return {}; }
  OutputFault Write(std::string_view pieces, int64_t) override {
    bytes += pieces.size();
    return {};
  }
  OutputFault Commit() override { return {}; }
  void Discard() noexcept override {}
};

struct QuietObserver : ExportObserver {
  Verdict BeforeRecord(int64_t) override { return Verdict::kWrite; }
  void Seen(int64_t, std::string_view) override {}
  void Events(int64_t, std::span<const RecordEvent>, std::string_view) override {}
  void Progress(int64_t, int64_t, bool) override {}
};

TEST(ExportLoop, ARecordCostsNoAllocationBatchAfterBatch) {
  // One job: the loop's one batch is used again and again. Two files of two
  // and three batches cost the same allocations.
  FailingEngine rm;
  testing::TestDataRun t{&rm};
  testing::DictionaryEvents events;
  testing::TempDir dir;
  ASSERT_TRUE(ReadDictionary(t.run, events, 1, dir.Write("HV6CRET.FYL", kDictionary), "CODES",
                             ReadOptions{}));
  OpenOptions creating;
  creating.createMissing = true;
  ASSERT_EQ(OpenDataFile(t.run, events, 1, dir.path(), creating), 0);
  const QuietFormat format;
  uint64_t cost[3] = {0, 0, 0};
  int inserted = 0;
  int n = 0;
  for (int records : {300, 2 * BatchFill::kBatchRecords + 100, 3 * BatchFill::kBatchRecords + 7}) {
    for (; inserted < records; ++inserted) {
      t.run.model.recordBuffers.at(1) = Code36(inserted) + "..";
      int16_t length = 5;
      std::string key(3, ' ');
      ASSERT_EQ(RecordCall(t.run, op::kInsert, 1, length, key, 0), 0);
    }
    CountingSink sink;
    QuietObserver observer;
    RangeCursor cursor(t.run, events, 1);
    const uint64_t before = testing::AllocationCount();
    const ExportLoopResult result = ExportRecords(cursor, format, sink, observer, {1});
    cost[n++] = testing::AllocationCount() - before;
    ASSERT_EQ(result.written, records);
    EXPECT_EQ(sink.bytes, 4u * static_cast<uint64_t>(records));
  }
  EXPECT_EQ(cost[2], cost[1]) << "two batches " << cost[1] << ", three " << cost[2];
}

}  // namespace
}  // namespace hv::output
