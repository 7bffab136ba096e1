// The export with worker threads against the plain loop: for HV_EXPORT_JOBS
// 1, 2 and 8 the same text file, the same messages in the same order with
// the same texts, the same lines on standard error, the same outcome and the
// same walk state and value tables left in the run, whether the file is
// exported whole, ended by Esc after a given record, cut short by a failed
// walk or by an error a record's line raises, or empty.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include "engine/record_engine.h"
#include "export/export_file.h"
#include "export/pipelined_lines.h"
#include "platform/errors.h"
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
// answered by `failure`.
class FailingNext : public RecordManager {
 public:
  explicit FailingNext(RecordManager& inner) : inner_(inner) {}
  int16_t Call(int16_t op, std::string& positionBlock, char* data, uint16_t& dataLength,
               std::string& key, int16_t keyNumber) override {
    if (op % 100 == 6 && failure != 0 && calls++ >= callsBeforeFailure) return failure;
    return inner_.Call(op, positionBlock, data, dataLength, key, keyNumber);
  }
  int16_t failure = 0;
  int callsBeforeFailure = 0;
  int calls = 0;

 private:
  RecordManager& inner_;
};

// Everything an export of PROPERTY leaves that a person or later code sees.
struct Outcome {
  std::string text;
  std::string shown;
  std::string diagnostics;
  std::string report;
  std::string state;
  int fatal = 0;
  size_t keysLeft = 0;

  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "fatal " << o.fatal << ", keys left " << o.keysLeft << "\nshown:\n"
             << o.shown << "\ndiagnostics:\n"
             << o.diagnostics << "\nstate:\n"
             << o.state << "\ntext: " << o.text.size() << " bytes";
}

struct Case {
  std::vector<std::string> records;
  std::function<void(testing::ScriptedKeys&)> keys;  // none: polls find nothing
  bool headless = true;
  int16_t failure = 0;
  int callsBeforeFailure = 0;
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
  testing::TestRun t(&failing, &files);
  t.SetParam(6, "DATA/");
  t.tp.shell.env["HV_EXPORT_JOBS"] = jobs;
  t.tp.platform.headless = setup.headless;
  if (setup.keys)
    setup.keys(t.tp.keys);
  else
    t.tp.keys.pollsMayRunDry = true;

  Outcome o;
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
  Model& m = t.run.model;
  const FileDef& f = m.fileDefs.at(1);
  std::ostringstream s;
  s << "status " << t.run.status << ", failed " << t.run.failedFiles << ", quit '"
    << t.run.values.quitAnswer << "', current " << f.currentPos << ", resume " << f.resumePos
    << ", stop " << f.stopPos << ", operation " << f.lastOperation << "\nkey buffer '"
    << m.keyBuffers.at(1) << "', low key '" << m.keyTexts.at(1)[0] << "', high key '"
    << m.keyTexts.at(1)[1] << "'\nrecord '" << m.recordBuffers.at(1) << "'\nvalues";
  for (int k = 0; k <= m.charValues.bound(); ++k) s << " '" << m.charValues.at(1, k) << "'";
  for (int k = 0; k <= m.intValues.bound(); ++k) s << " " << m.intValues.at(1, k);
  for (int k = 0; k <= m.currencyValues.bound(); ++k) s << " " << m.currencyValues.at(1, k);
  for (int k = 0; k <= m.doubleValues.bound(); ++k) s << " " << m.doubleValues.at(1, k);
  s << "\nrow 8 '" << t.run.grid.RowText(8) << "'\nrow 11 '" << t.run.grid.RowText(11) << "'";
  o.state = s.str();
  return o;
}

// The plain loop's outcome, checked to be the same with 2 and 8 workers.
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
    setup.keys = [r](testing::ScriptedKeys& keys) {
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
  setup.keys = [](testing::ScriptedKeys& keys) {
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
