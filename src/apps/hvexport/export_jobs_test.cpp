// The export at one job (no threads) and with worker threads: for
// HV_EXPORT_JOBS 1, 2 and 8 the same text file, the same messages in the same order with
// the same texts, the same lines on standard error, the same outcome and the
// same walk state and value tables left in the run, whether the file is
// exported whole, ended by Esc after a given record, cut short by a failed
// walk, by a lock wait part way (freed, given up, Esc) or by an error a
// record's line raises, or empty.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include "apps/hvexport/export_file.h"
#include "apps/hvexport/file_export.h"
#include "apps/hvexport/lock_wait.h"
#include "engine/record_engine.h"
#include "output/batch_fill.h"
#include "platform/errors.h"
#include "platform/record_codes.h"
#include "testing/export_test_run.h"
#include "testing/test_suite.h"

namespace hv {
namespace {

using testing::Chars;
using testing::Currency;
using testing::Int16;

// Year's picture holds four digits: a five-digit year is too long for it
// (message 126). When is a date: a number of days beyond the calendar is
// a picture the formatter cannot use (error 5).
const char* const kDictionary =
    "DEFINE FILE NAME: PROPERTY\r\n"
    "DEFINE FILE PATH: 6\r\n"
    "DEFINE PAGE SIZE: 1024\r\n"
    "DEFINE NUMBER OF FIELDS: 4\r\n"
    "DEFINE FIELD(0): Property Id; 6; PROPID(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Year Built; 2; YEAR(0); I; N; 0000; 2\r\n"
    "DEFINE FIELD(2): Value; 8; VALUE(0); $; N; #,##0.00; 3\r\n"
    "DEFINE FIELD(3): Notes; 10; NOTES(1); C; C; ; 4\r\n"
    "DEFINE FIELD(4): When; 8; WHEN(0); N; N; dd/mm/yyyy; 5\r\n"
    "DEFINE KEY(0) Property Id\r\n"
    "DEFINE KEY SEGMENT(Property Id): 0; 0;\r\n";

std::string Double(double d) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &d, 8);
  return bytes;
}

// Record i of a file of n: every 97th year is too long for its picture.
std::vector<std::string> Records(int n, int badDateAt = -1) {
  std::vector<std::string> rows;
  for (int i = 0; i < n; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "P%05d", i);
    const int16_t year = i % 97 == 0 ? int16_t{12345} : static_cast<int16_t>(1900 + i % 100);
    const std::string notes = i % 5 == 0 ? " a\r\nb " : "n" + std::to_string(i);
    rows.push_back(Chars(id, 6) + Int16(year) + Currency(int64_t{i} * 12345) + Chars(notes, 10) +
                   Double(i == badDateAt ? 1e12 : 40000.0 + i));
  }
  return rows;
}

// The engine, with every get next after the first `callsBeforeFailure`
// answered by `failure`, and get next number `lockAt` (0: the first) made
// to wait for a lock that another program holds until the operation has
// waited `lockFreesAfterMs`. The wait is told to the watcher as the engine
// tells it: before every pause of 100 ms, and once the operation has ended
// (status 85 when the watcher gives up).
class FailingNext : public RecordManager {
 public:
  explicit FailingNext(RecordManager& inner) : inner_(inner) {}
  void WatchLockWaits(LockWaitWatcher* watcher) override { watcher_ = watcher; }
  int16_t Call(int16_t op, std::string& positionBlock, char* data, uint16_t& dataLength,
               std::string& key, int16_t keyNumber) override {
    if (op % 100 == 6 && (nexts == backAt || nexts == repeatAt)) {
      // Damage the record manager does not see: the record before the
      // current one again, or the current one again.
      const Got& again = nexts++ == backAt ? before_ : last_;
      std::memcpy(data, again.data.data(), again.data.size());
      dataLength = static_cast<uint16_t>(again.data.size());
      key.replace(0, again.key.size(), again.key);
      return status::kOk;
    }
    if (op % 100 == op::kStat) {
      const int16_t status = inner_.Call(op, positionBlock, data, dataLength, key, keyNumber);
      if (status == status::kOk && dataLength >= 10) {
        const uint32_t counted = ReadCount(data) - countLess;
        std::memcpy(data + 6, &counted, 4);
      }
      return status;
    }
    const bool locked = op % 100 == 6 && nexts++ == lockAt;
    if (op % 100 == 6 && failure != 0 && calls++ >= callsBeforeFailure) return failure;
    if (!locked) {
      const int16_t status = inner_.Call(op, positionBlock, data, dataLength, key, keyNumber);
      if (status == status::kOk && (op % 100 == op::kGetNext || op % 100 == op::kGetDirect)) {
        before_ = last_;
        last_ = Got{std::string(data, dataLength), key};
      }
      return status;
    }
    int waited = 0;
    for (; waited < lockFreesAfterMs; waited += 100) {
      if (!watcher_->KeepWaiting(kPath, waited)) {
        watcher_->WaitEnded(kPath, waited, status::kFileLocked);
        return status::kFileLocked;
      }
    }
    const int16_t status = inner_.Call(op, positionBlock, data, dataLength, key, keyNumber);
    watcher_->WaitEnded(kPath, waited, status);
    return status;
  }
  int16_t failure = 0;
  int callsBeforeFailure = 0;
  int calls = 0;
  int lockAt = -1;
  int lockFreesAfterMs = 0;
  int backAt = -1;         // get next number backAt hands out the record before
  int repeatAt = -1;       // ... the record it is on
  uint32_t countLess = 0;  // the stat counts this many records fewer

 private:
  struct Got {
    std::string data, key;
  };
  static uint32_t ReadCount(const char* stat) {
    uint32_t n = 0;
    std::memcpy(&n, stat + 6, 4);
    return n;
  }
  static constexpr const char* kPath = "DATA/PROPERTY.DAT";
  Got before_, last_;  // the last two records read (get direct, get next)
  RecordManager& inner_;
  LockWaitWatcher* watcher_ = nullptr;
  int nexts = 0;
};

// Everything an export of PROPERTY leaves that a person or later code sees.
struct Outcome {
  std::string text;
  std::string shown;
  std::string looks;  // row 23 where the key script looked at it
  std::string diagnostics;
  std::string report;
  std::string state;
  int fatal = 0;
  size_t keysLeft = 0;

  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "fatal " << o.fatal << ", keys left " << o.keysLeft << "\nshown:\n"
             << o.shown << "\nlooks:\n"
             << o.looks << "\ndiagnostics:\n"
             << o.diagnostics << "\nstate:\n"
             << o.state << "\ntext: " << o.text.size() << " bytes";
}

struct Case {
  std::vector<std::string> records;
  // The keys the polls and dialogs find (none: polls find nothing); `look`,
  // added to the script with AddCheck, notes row 23 when the script gets there.
  std::function<void(testing::ScriptedKeys&, const std::function<void()>& look)> keys;
  bool headless = true;
  int16_t failure = 0;
  int callsBeforeFailure = 0;
  int lockAt = -1;
  int lockFreesAfterMs = 0;
  int lockWaitSeconds = kDefaultLockWaitSeconds;
  int backAt = -1;
  int repeatAt = -1;
  uint32_t countLess = 0;
};

Case Of(std::vector<std::string> records) {
  Case c;
  c.records = std::move(records);
  return c;
}

engine::EngineOptions NamesFrom(FileSystem& files) {
  engine::EngineOptions options;
  options.files = &files;
  return options;
}

// The data file of the records, made once (inserts one by one are slow).
const std::string& DataFile(const std::vector<std::string>& records) {
  static std::vector<std::pair<std::vector<std::string>, std::string>> made;
  for (const auto& [rows, bytes] : made)
    if (rows == records) return bytes;
  testing::TestSuite suite(kDictionary);
  suite.MakeDataFile("PROPERTY", records);
  made.emplace_back(records, suite.Read("DATA/PROPERTY.DAT"));
  return made.back().second;
}

Outcome Export(const Case& setup, const std::string& jobs) {
  testing::TestSuite suite(kDictionary);
  suite.Write("DATA/PROPERTY.DAT", DataFile(setup.records));
  suite.Write("DATA/PROPERTY.TXT", "the earlier export\r\n");
  PosixFileSystem files{suite.dir()};
  engine::RecordEngine engine{NamesFrom(files)};
  FailingNext failing(engine);
  failing.failure = setup.failure;
  failing.callsBeforeFailure = setup.callsBeforeFailure;
  failing.lockAt = setup.lockAt;
  failing.lockFreesAfterMs = setup.lockFreesAfterMs;
  failing.backAt = setup.backAt;
  failing.repeatAt = setup.repeatAt;
  failing.countLess = setup.countLess;
  testing::TestRun t(&failing, &files);
  t.SetParam(6, "DATA/");
  t.tp.shell.env["HV_EXPORT_JOBS"] = jobs;
  t.tp.platform.headless = setup.headless;
  const WatchedLockWaits lockWaits(t.run, setup.lockWaitSeconds);
  Outcome o;
  if (setup.keys)
    setup.keys(t.tp.keys, [&] { o.looks += t.run.env.grid.RowText(23) + "\n"; });
  else
    t.tp.keys.pollsMayRunDry = true;

  try {
    ExportDataFile(t.run, "PROPERTY.DAT");
  } catch (const FatalError& e) {
    o.fatal = e.number();
  }
  o.text = suite.Read("DATA/PROPERTY.TXT");
  for (const auto& e : t.log.shown) {
    o.shown += std::to_string(e.number);
    for (const std::string& arg : e.args) o.shown += "|" + arg;
    o.shown += "\n";
  }
  o.diagnostics = t.tp.diagnostics.text;
  if (suite.Exists("DATA/VOKERROR.DAT")) o.report = suite.Read("DATA/VOKERROR.DAT");
  o.keysLeft = t.tp.keys.Remaining();

  // What the walk and the decode leave in the run.
  Model& m = t.run.data.model;
  const FileDef& f = m.fileDefs.at(1);
  std::ostringstream s;
  s << "status " << t.run.status << ", failed " << t.run.failedFiles << ", quit '"
    << t.run.env.values.quitAnswer << "', operation " << f.lastOperation << "\nkey buffer '"
    << m.keyBuffers.at(1) << "'\nrecord '" << m.recordBuffers.at(1) << "'\nvalues";
  for (int k = 0; k <= m.charValues.bound(); ++k) s << " '" << m.charValues.at(1, k) << "'";
  for (int k = 0; k <= m.intValues.bound(); ++k) s << " " << m.intValues.at(1, k);
  for (int k = 0; k <= m.currencyValues.bound(); ++k) s << " " << m.currencyValues.at(1, k);
  for (int k = 0; k <= m.doubleValues.bound(); ++k) s << " " << m.doubleValues.at(1, k);
  s << "\nrow 8 '" << t.run.env.grid.RowText(8) << "'\nrow 11 '" << t.run.env.grid.RowText(11)
    << "'\nrow 23 '" << t.run.env.grid.RowText(23) << "'";
  o.state = s.str();
  return o;
}

// The outcome at one job, checked to be the same with 2 and 8 workers.
Outcome SameForEveryJobs(const Case& setup, const std::string& what) {
  const Outcome plain = Export(setup, "1");
  for (const std::string jobs : {"2", "8"})
    EXPECT_EQ(Export(setup, jobs), plain) << what << " with HV_EXPORT_JOBS " << jobs;
  return plain;
}

size_t Lines(const std::string& text) {
  size_t n = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
  return n;
}

TEST(ExportJobs, AWholeFileWithNumbersTooLongForTheirPictures) {
  const Outcome o = SameForEveryJobs(Of(Records(700)), "whole");
  EXPECT_EQ(o.fatal, 0);
  EXPECT_EQ(Lines(o.text), 701u);
  // Records 1, 98, ... 680: their years do not fit.
  EXPECT_EQ(o.shown.find("126|"), 0u) << o.shown;
  EXPECT_NE(o.diagnostics.find("DATA/PROPERTY.DAT: record 680 in key 0 order, field Year Built"),
            std::string::npos)
      << o.diagnostics;
}

TEST(ExportJobs, EscAfterAGivenRecord) {
  // Esc found by the poll before record r's line: r - 1 lines, in the
  // first batch, at a batch's end or start, in the middle, at the last.
  for (int r : {1, 2, 256, 257, 258, 300, 700}) {
    Case setup = Of(Records(700));
    setup.keys = [r](testing::ScriptedKeys& keys, const std::function<void()>&) {
      for (int i = 1; i < r; ++i) keys.Add("");
      keys.Add("\x1b");
      keys.pollsMayRunDry = true;
    };
    const Outcome o = SameForEveryJobs(setup, "Esc at record " + std::to_string(r));
    EXPECT_EQ(Lines(o.text), static_cast<size_t>(r)) << r;
    EXPECT_NE(o.state.find("quit 'Y'"), std::string::npos) << o.state;
  }
}

TEST(ExportJobs, OnATerminalEveryDialogWaitsForItsKeyInTheSameOrder) {
  // Polls and dialogs take their keys from one script: each record's poll
  // a key that is dropped, the dialog of each year too long an Esc that
  // closes it, and the poll of record 250 an Esc that ends the file. A
  // dialog out of its place would take a poll's key or give its Esc to one.
  Case setup = Of(Records(400));
  setup.headless = false;
  setup.keys = [](testing::ScriptedKeys& keys, const std::function<void()>&) {
    for (int i = 0; i < 249; ++i) {
      keys.Add("a");
      if (i % 97 == 0) keys.Add("\x1b");
    }
    keys.Add("\x1b");
    keys.pollsMayRunDry = true;
  };
  const Outcome o = SameForEveryJobs(setup, "a terminal");
  EXPECT_EQ(o.keysLeft, 0u);
  EXPECT_EQ(o.shown.substr(0, 4), "126|");
  EXPECT_EQ(Lines(o.text), 250u) << o;
  EXPECT_NE(o.state.find("quit 'Y'"), std::string::npos) << o;
}

TEST(ExportJobs, AWalkThatFailsPartWay) {
  for (int calls : {0, 1, 255, 256, 300, 698}) {
    Case setup = Of(Records(700));
    setup.failure = 2;
    setup.callsBeforeFailure = calls;
    const Outcome o = SameForEveryJobs(setup, "a failure after " + std::to_string(calls));
    EXPECT_EQ(o.text, "the earlier export\r\n");
    EXPECT_NE(o.diagnostics.find("after " + std::to_string(calls + 1) + " line"), std::string::npos)
        << o.diagnostics;
  }
}

TEST(ExportJobs, AWalkWhoseRecordsBreakItsCheck) {
  // Get next number k (from 0; it reads record k + 2) hands out the record
  // before the current one again (key 0 backwards) or the current one (a
  // unique key repeated), or the file counts one record fewer than it holds:
  // the walk stops before that record, as after a failed get, in the first
  // batch, at a batch's end or start and in the last.
  constexpr int kBatch = output::BatchFill::kBatchRecords;
  struct Breach {
    int backAt, repeatAt;
    uint32_t countLess;
    int lines;
    const char* why;
  };
  const Breach breaches[] = {
      {-1, 0, 0, 1, "record 2 repeats a value of key 0, which is unique"},
      {1, -1, 0, 2, "record 3 is out of key 0 order"},
      {300, -1, 0, 301, "record 302 is out of key 0 order"},
      {kBatch - 2, -1, 0, kBatch - 1, "is out of key 0 order"},
      {-1, kBatch - 1, 0, kBatch, "repeats a value of key 0, which is unique"},
      {kBatch + 5, -1, 0, kBatch + 6, "is out of key 0 order"},
      {-1, -1, 1, kBatch + 51, "is one more than the 4147 the file counts"},
      {-1, -1, kBatch + 52, 0, "record 1 is one more than the 0 the file counts"},
  };
  for (const Breach& b : breaches) {
    Case setup = Of(Records(kBatch + 52));
    setup.backAt = b.backAt;
    setup.repeatAt = b.repeatAt;
    setup.countLess = b.countLess;
    const std::string what = "back at " + std::to_string(b.backAt) + ", repeat at " +
                             std::to_string(b.repeatAt) + ", " + std::to_string(b.countLess) +
                             " fewer counted";
    const Outcome o = SameForEveryJobs(setup, what);
    EXPECT_EQ(o.text, "the earlier export\r\n") << what;
    EXPECT_NE(o.diagnostics.find("the walk stopped at status 2 after " + std::to_string(b.lines) +
                                 " line"),
              std::string::npos)
        << what << "\n"
        << o.diagnostics;
    EXPECT_NE(o.diagnostics.find(b.why + std::string("; DATA/PROPERTY.TXT is left as it was")),
              std::string::npos)
        << what << "\n"
        << o.diagnostics;
    // Message 121 names the get that made the record current: for the
    // first, the get direct of the cursor's Start.
    const std::string get = b.lines == 0 ? " 23" : " 6";
    EXPECT_NE(o.shown.find("|PROPERTY.DAT |" + get + "| 2|"), std::string::npos) << what << "\n"
                                                                                 << o.shown;
    EXPECT_NE(o.report.find("\"reading DATA/PROPERTY.DAT\",\"\",\" 2\""), std::string::npos)
        << what << "\n"
        << o.report;
  }
}

// Get next number k reads record k + 2: the export polls the keys of
// records 1 to k + 1 and writes their lines before it shows the wait. A
// batch holds kBatchRecords records (B): the first read by the cursor's
// Start and B - 1 by get next 0 to B - 2.
constexpr const char* kWaitRow =
    "Waiting for DATA/PROPERTY.DAT: another program holds it locked (0 of at most ";

TEST(ExportJobs, ALockWaitPartWayIsShownAfterTheRecordsBeforeIt) {
  // Headless: the look at row 23 comes at the wait's first poll, after the
  // polls of the records before it; the wait's lines go to standard error
  // between the place lines of the records before and after it. A lock that
  // frees lets the file end whole; one held past the bound is given up and
  // the walk fails with status 85.
  struct Wait {
    int at;
    int freesAfterMs;
    int boundSeconds;
  };
  constexpr int kBatch = output::BatchFill::kBatchRecords;
  const Wait waits[] = {{0, 300, 30},          {500, 300, 30},        {kBatch - 2, 300, 30},
                        {kBatch - 1, 300, 30}, {kBatch - 1, 5000, 1}, {700, 5000, 1}};
  for (const Wait w : waits) {
    Case setup = Of(Records(kBatch + 52));
    setup.lockAt = w.at;
    setup.lockFreesAfterMs = w.freesAfterMs;
    setup.lockWaitSeconds = w.boundSeconds;
    setup.keys = [w](testing::ScriptedKeys& keys, const std::function<void()>& look) {
      for (int i = 0; i <= w.at; ++i) keys.Add("");
      keys.AddCheck(look);
      keys.pollsMayRunDry = true;
    };
    const std::string what = "a lock at get next " + std::to_string(w.at) + " for " +
                             std::to_string(w.freesAfterMs) + " ms";
    const Outcome o = SameForEveryJobs(setup, what);
    EXPECT_EQ(o.looks.rfind(kWaitRow, 0), 0u) << what << "\n" << o;
    EXPECT_NE(o.diagnostics.find("hvexport: DATA/PROPERTY.DAT is locked by another program; "
                                 "waiting up to " +
                                 std::to_string(w.boundSeconds) + " s\n"),
              std::string::npos)
        << what << "\n"
        << o.diagnostics;
    EXPECT_NE(o.state.find("row 23 '" + std::string(80, ' ') + "'"), std::string::npos)
        << what << "\n"
        << o.state;
    if (w.freesAfterMs < w.boundSeconds * 1000) {
      EXPECT_EQ(Lines(o.text), static_cast<size_t>(kBatch + 53)) << what;
      EXPECT_NE(o.diagnostics.find("hvexport: DATA/PROPERTY.DAT: the lock came free after 0.3 s\n"),
                std::string::npos)
          << what << "\n"
          << o.diagnostics;
    } else {
      EXPECT_EQ(o.text, "the earlier export\r\n") << what;
      EXPECT_NE(
          o.diagnostics.find("hvexport: DATA/PROPERTY.DAT: still locked after 1.0 s, given up"),
          std::string::npos)
          << what << "\n"
          << o.diagnostics;
      EXPECT_NE(o.diagnostics.find("the walk stopped at status 85 after " +
                                   std::to_string(w.at + 1) + " lines"),
                std::string::npos)
          << what << "\n"
          << o.diagnostics;
    }
  }
}

TEST(ExportJobs, OnATerminalALockWaitTakesItsKeysInTheSameOrder) {
  // One script for the polls, the dialogs and the wait: each record's poll
  // an "a", each 126 dialog an Esc, the wait's first poll a look at row 23
  // and its second a "w" that it drops (the lock then frees, and Esc at the
  // poll of 40 records later ends the file) or an Esc that gives the wait up
  // (the walk fails with status 85, its message 121 closed by an Esc).
  constexpr int kBatch = output::BatchFill::kBatchRecords;
  for (int at : {0, kBatch - 2, kBatch - 1}) {
    for (bool giveUp : {false, true}) {
      Case setup = Of(Records(kBatch + 52));
      setup.headless = false;
      setup.lockAt = at;
      setup.lockFreesAfterMs = 200;
      setup.keys = [at, giveUp](testing::ScriptedKeys& keys, const std::function<void()>& look) {
        const auto record = [&keys](int i) {
          keys.Add("a");
          if (i % 97 == 0) keys.Add("\x1b");
        };
        for (int i = 0; i <= at; ++i) record(i);
        keys.AddCheck(look);
        if (giveUp) {
          keys.Add("\x1b");
          keys.Add("\x1b");
        } else {
          keys.Add("w");
          for (int i = at + 1; i < at + 40; ++i) record(i);
          keys.Add("\x1b");
        }
        keys.pollsMayRunDry = true;
      };
      const std::string what =
          "a lock at get next " + std::to_string(at) + (giveUp ? ", given up" : ", freed");
      const Outcome o = SameForEveryJobs(setup, what);
      EXPECT_EQ(o.keysLeft, 0u) << what << "\n" << o;
      EXPECT_EQ(o.looks.rfind(kWaitRow, 0), 0u) << what << "\n" << o;
      if (giveUp) {
        EXPECT_EQ(o.text, "the earlier export\r\n") << what;
        // The key of the last record read, the one before the wait.
        char key[16];
        std::snprintf(key, sizeof key, "P%05d", at);
        EXPECT_NE(o.shown.find("121|" + std::string(key) + "|PROPERTY.DAT | 6| 85|"),
                  std::string::npos)
            << what << "\n"
            << o.shown;
      } else {
        EXPECT_EQ(Lines(o.text), static_cast<size_t>(at + 41)) << what << "\n" << o;
        EXPECT_NE(o.state.find("quit 'Y'"), std::string::npos) << what << "\n" << o;
      }
    }
  }
}

TEST(ExportJobs, AnErrorARecordsLineRaises) {
  for (int at : {0, 1, 300, 699}) {
    const Outcome o = SameForEveryJobs(Of(Records(700, at)), "error 5 at " + std::to_string(at));
    EXPECT_EQ(o.fatal, err::kInvalidArgument) << o;
    EXPECT_EQ(o.text, "the earlier export\r\n");
  }
}

TEST(ExportJobs, AnEmptyFile) {
  const Outcome o = SameForEveryJobs(Of({}), "empty");
  EXPECT_EQ(o.text, "PROPERTY ID\tYEAR BUILT\tVALUE\tNOTES\tWHEN\t\r\n");
}

TEST(ExportJobs, TheSettingIsANumberOfWorkersOrTheCoresAtMostEight) {
  struct Setting {
    const char* setting;
    unsigned cores;
    int jobs;
  } cases[] = {{"1", 15, 1},  {"2", 15, 2},  {"8", 4, 8},   {"64", 15, 64}, {"", 15, 8},
               {"", 4, 4},    {"", 0, 1},    {"0", 15, 8},  {"-2", 15, 8},  {"abc", 4, 4},
               {"65", 15, 8}, {"3x", 15, 8}, {" 3", 15, 8}, {"007", 15, 8}};
  for (const Setting& c : cases)
    EXPECT_EQ(ExportJobs(c.setting, c.cores), c.jobs) << "'" << c.setting << "' " << c.cores;
}

}  // namespace
}  // namespace hv
