/*
 * Runs LookUpAndOpen on a small dictionary in a temporary directory, with a record manager that
 * logs calls instead of opening data files. Each test reads the outcome from run.status, the
 * message numbers shown and the logged opens. The failure case goes on to pass the caught
 * FatalError to HandleFatalError and reads back the report line it appends.
 */
#include "apps/hvexport/dictionary_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "apps/hvexport/fatal.h"
#include "platform/record_codes.h"
#include "testing/export_test_run.h"

namespace hv {
namespace {

// Answers open with openStatus, stat with the record length, and records
// every call.
class OpeningManager : public RecordManager {
 public:
  int16_t Call(int16_t op, std::string&, char* data, uint16_t& dataLength, std::string& key,
               int16_t keyNumber) override {
    ops.push_back(op);
    if (op == 0) {
      openKeys.push_back(key);
      openModes.push_back(keyNumber);
      return openStatus;
    }
    // The length goes out low byte first, so 16 becomes 0x10, 0x00; a buffer under two bytes is
    // left untouched.
    if (op == 15 && dataLength >= 2) {
      data[0] = static_cast<char>(recLen & 0xFF);
      data[1] = static_cast<char>(recLen >> 8);
    }
    return 0;
  }
  std::vector<int16_t> ops, openModes;
  std::vector<std::string> openKeys;
  int16_t openStatus = 0;
  // Matches kDictionary: 10 bytes of Meter No plus 6 of Size.
  int16_t recLen = 16;
};

const char* const kDictionary =
    "DEFINE FILE NAME: METERS\r\n"
    "DEFINE FILE PATH: 3\r\n"
    "DEFINE NUMBER OF FIELDS: 1\r\n"
    "DEFINE FIELD(0): Meter No; 10; METER(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Size; 6; SIZE(1); C; C; ; 2\r\n"
    "DEFINE KEY(0) Meter No\r\n"
    "DEFINE KEY SEGMENT(Meter No): 0; 0;\r\n";

struct LookupTest : ::testing::Test {
  LookupTest() : t(&records, &files) {
    dir.Write("HV6CRET.FYL", kDictionary);
    dir.Write("data/.keep", "");
    // Parameter 3 is the path the dictionary names and 6 the data directory; they differ so that
    // an open in the wrong one shows in openKeys.
    t.SetParam(3, dir.path() + "elsewhere/");
    t.SetParam(6, dir.path() + "data/");
    t.tp.clock.now = DateTime{2026, 3, 1, 9, 30, 0};
  }
  // Declaration order matters: files is built from dir.path(), and t is handed pointers to records
  // and files, so t must come last and be destroyed first.
  testing::TempDir dir;
  PosixFileSystem files{dir.path()};  // relative names below dir
  OpeningManager records;
  testing::TestRun t;
};

TEST_F(LookupTest, ANameWithoutUpperCaseDatIsPassedOverQuietly) {
  for (const char* name : {"meters.dat", "METERS.Dat", "METERS"}) {
    // Reset on each pass, so that a 1 left by the previous name cannot satisfy the check.
    t.run.status = 0;
    LookUpAndOpen(t.run, name);
    EXPECT_EQ(t.run.status, 1) << name;
  }
  EXPECT_TRUE(t.Shown().empty());
  EXPECT_TRUE(records.ops.empty());
}

TEST_F(LookupTest, TheFileIsOpenedInTheDataDirectoryWhateverTheDictionaryNames) {
  // A value other than 0, so that the 0 expected below proves the lookup set it.
  t.run.data.model.fileDefs.at(1).keyNumber = 2;
  LookUpAndOpen(t.run, "METERS.DAT");
  EXPECT_EQ(t.run.status, 0);
  EXPECT_TRUE(t.Shown().empty());
  const FileDef& def = t.run.data.model.fileDefs.at(1);
  EXPECT_EQ(def.name, "METERS.DAT   ");
  EXPECT_EQ(def.pathParam, 6);
  EXPECT_EQ(def.keyNumber, 0);
  EXPECT_EQ(t.run.data.model.filePaths.at(1), dir.path() + "data/");
  ASSERT_EQ(records.openKeys.size(), 1u);
  // 19 is 5 for "data/", 13 for the blank-padded name and 1 for the zero byte that ends the path.
  EXPECT_EQ(records.openKeys[0].substr(0, dir.path().size() + 19),
            dir.path() + "data/METERS.DAT   " + std::string(1, '\0'));
  EXPECT_EQ(records.openModes[0], 0);
}

TEST_F(LookupTest, AFileMissingFromTheDictionaryIsPassedOverAfterTheReadersMessages) {
  LookUpAndOpen(t.run, "RATES.DAT");
  EXPECT_NE(t.run.status, 0);
  EXPECT_FALSE(t.Shown().empty());
  EXPECT_TRUE(records.openKeys.empty());
}

TEST_F(LookupTest, AnOpenFailureShowsItsMessageAndIsFatalErrorTwoHundredFifty) {
  records.openStatus = 12;
  try {
    LookUpAndOpen(t.run, "METERS.DAT");
    FAIL() << "no fatal error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.number(), err::kDataFileOpen);
    EXPECT_EQ(t.run.status, 12);
    EXPECT_EQ(t.Shown(), std::vector<int>{109});
    // A data file that is not found is never made: the export only reads.
    EXPECT_EQ(std::count(records.ops.begin(), records.ops.end(), op::kCreate), 0);
    // The handler adds no general dialog and records the open's status.
    HandleFatalError(t.run, e);
  }
  EXPECT_EQ(t.Shown(), std::vector<int>{109});
  EXPECT_TRUE(t.run.fatalReported);
  const std::string report = dir.Read("data/VOKERROR.DAT");
  EXPECT_NE(report.find(",\" 250\","), std::string::npos) << report;
  // Status is the last field; its comma, quotes, leading blank, two digits and CR LF make 8
  // characters.
  EXPECT_EQ(report.substr(report.size() - 8), ",\" 12\"\r\n") << report;
}

}  // namespace
}  // namespace hv
