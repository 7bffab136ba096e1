/*
 * Runs create, load and dump as functions on a small dictionary in a temporary directory and reads
 * their results from string streams. Dump serves as the means of checking the others: a test takes
 * the dump before a load, lets the load fail, and expects the same dump again. The texts of the
 * messages are compared too, down to the line and column they name, so rewording them breaks tests
 * here. The last test uses a dictionary of its own with a key that leaves records out.
 */
#include "apps/hvtool/data/data_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "testing/fakes.h"

namespace hv::tool {
namespace {

// The fields take 6, 10, 4, 8 and 8 bytes, which gives the record length of 36 that the tests
// expect and puts the name at position 7. The number of fields is written as the highest field
// number, 4, though there are five.
const char* const kDictionary =
    "DEFINE FILE NAME: ACCOUNTS\r\n"
    "DEFINE PAGE SIZE: 1024\r\n"
    "DEFINE NUMBER OF FIELDS: 4\r\n"
    "DEFINE FIELD(0): Account No; 6; ACCT(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Name; 10; NAME(1); C; C; ; 2\r\n"
    "DEFINE FIELD(2): Opened; 4; OPENED(0); L; N; 0000-00-00; 3\r\n"
    "DEFINE FIELD(3): Balance; 8; BALANCE(0); $; N; ##,##0.00; 4\r\n"
    "DEFINE FIELD(4): Rate; 8; RATE(0); N; N; #0.00%; 5\r\n"
    "DEFINE KEY(0)\r\n"
    "DEFINE KEY SEGMENT(Account No): 100000000; 0;\r\n"
    "DEFINE KEY(1)\r\n"
    "DEFINE KEY SEGMENT(Name): 100000001; 0;\r\n";

// Two records as the export writes them: numbers right-justified in their
// pictures, character values trimmed, a tab after every column.
const char* const kExport =
    "ACCOUNT NO\tNAME\tOPENED\tBALANCE\tRATE\t\r\n"
    "A-0002\tSmith\t2019-11-30\t   -12.50\t 7.25%\t\r\n"
    "A-0001\tJones Bros\t2024-03-15\t1,234.56\t12.50%\t\r\n";

// dir comes first because dict and file are initialised from it, in the order of declaration. out
// and err gather the text of all calls in a test, so a test that looks for one call's message
// among several has to empty them first.
struct ToolTest : ::testing::Test {
  testing::TempDir dir;
  std::string dict = dir.Write("HV6CRET.FYL", kDictionary);
  std::string file = dir.path() + "ACCOUNTS.DAT";
  std::ostringstream out, err;

  // Record length 0 stands for the defined one, and messages name the input in.txt.
  int Load(const std::string& text, const std::string& format = "tsv") {
    std::istringstream in(text);
    return RunLoad(dict, "ACCOUNTS", file, format, 0, in, "in.txt", out, err);
  }
  // Uses streams of its own, so that a dump between two loads adds nothing to out and err, and
  // fails the test when the dump does.
  std::string Dump(int key = 0, bool hex = true) {
    std::ostringstream o, e;
    EXPECT_EQ(RunDump(file, key, hex, o, e), 0) << e.str();
    return o.str();
  }
  // Skips the statistics: it looks for the heading of the record list, then for the colon that
  // ends that line, and returns what follows. A file without records gives an empty string.
  static std::string Records(const std::string& dump) {
    return dump.substr(dump.find(":\n", dump.find("records by key")) + 2);
  }
};

TEST_F(ToolTest, CreateMakesAnEmptyFileOnce) {
  EXPECT_EQ(RunCreate(dict, "ACCOUNTS", file, 0, out, err), 0) << err.str();
  const std::string dump = Dump();
  EXPECT_NE(dump.find("record length 36, page size 1024, 2 keys, 0 records"), std::string::npos)
      << dump;
  // The dictionary writes the flags of a segment as binary digits: 100000001 is 256 + 1, shown
  // here as 0x0101.
  EXPECT_NE(dump.find("key 1 segment 0: position 7, length 10, flags 0x0101"), std::string::npos);
  EXPECT_EQ(Records(dump), "");
  // The file made above is still there, so the same call must now be refused.
  EXPECT_EQ(RunCreate(dict, "ACCOUNTS", file, 0, out, err), 1);
  EXPECT_NE(err.str().find("exists"), std::string::npos);
  EXPECT_EQ(RunCreate(dict, "NOSUCH", dir.path() + "X.DAT", 0, out, err), 1);
  EXPECT_NE(err.str().find("no definition of NOSUCH"), std::string::npos) << err.str();
  // A blank inside the name is part of it; one at its end is not taken.
  EXPECT_EQ(RunCreate(dict, "ACCOUNTS", dir.path() + "A B.DAT", 0, out, err), 0) << err.str();
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() + "A B.DAT"));
  EXPECT_EQ(RunCreate(dict, "ACCOUNTS", dir.path() + "C.DAT ", 0, out, err), 1);
  // Looked for under both spellings, so that neither a trimmed nor an untrimmed name has been
  // created.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "C.DAT"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "C.DAT "));
}

TEST_F(ToolTest, AnExportLoadedBackGivesTheSameRecords) {
  ASSERT_EQ(Load(kExport), 0) << err.str();
  EXPECT_EQ(out.str(), "loaded 2 records into " + file + "\n");
  // The same records written byte by byte.
  const std::string hex =
      "41 2D 30 30 30 31 4A 6F 6E 65 73 20 42 72 6F 73 BB D7 34 01 00 61 BC 00 00 00 00 00 "
      "00 00 00 00 00 00 C0 3F\n"
      "41 2D 30 30 30 32 53 6D 69 74 68 20 20 20 20 20 9A 17 34 01 B8 17 FE FF FF FF FF FF "
      "8F C2 F5 28 5C 8F B2 3F\n";
  // The export holds A-0002 before A-0001; the dump follows key 0, the account, and so lists them
  // the other way round.
  EXPECT_EQ(Records(Dump()), hex);
  EXPECT_NE(Dump().find("2 records"), std::string::npos);

  const std::string other = file;
  file = dir.path() + "COPY.DAT";
  // The text of a hex dump is accepted by a hex load as it stands, and gives the same records in a
  // new file.
  ASSERT_EQ(Load(hex, "hex"), 0) << err.str();
  EXPECT_EQ(Records(Dump()), hex);
  // By key 1 (the name), printable: bytes outside 32..126 written \xHH.
  const std::string byName = Records(Dump(1, false));
  // The 29 characters are 6 of the account, 10 of the name and 13 for the four bytes of the date:
  // three bytes written with four characters each, and 34, which is printable and appears as the
  // single character 4.
  EXPECT_EQ(byName.substr(0, 29), "A-0001Jones Bros\\xBB\\xD74\\x01");
  EXPECT_EQ(byName.substr(byName.find('\n') + 1, 25), "A-0002Smith     \\x9A\\x174");
}

TEST_F(ToolTest, ABadLineLeavesTheFileAsItWas) {
  ASSERT_EQ(Load(kExport), 0) << err.str();
  const std::string before = Dump();
  const std::string bad[] = {
      // the third record's name is longer than its field
      std::string(kExport) + "A-0003\tA Much Longer Name\t2020-01-01\t0.00\t0.00%\t\r\n",
      // the second record repeats the first one's account (key 0 is unique)
      "ACCOUNT NO\tNAME\tOPENED\tBALANCE\tRATE\t\r\n"
      "A-0009\tNew\t2020-01-01\t0.00\t0.00%\t\r\n"
      "A-0009\tAgain\t2020-01-01\t0.00\t0.00%\t\r\n",
      // a header that does not match
      "ACCOUNT NO\tNAME\tOPENED\tRATE\tBALANCE\t\r\n",
  };
  const char* where[] = {"in.txt: line 4:", "in.txt: line 3:", "in.txt: line 1:"};
  for (size_t i = 0; i < 3; ++i) {
    // Emptied so that the message found below comes from this load and not from an earlier one.
    err.str("");
    EXPECT_EQ(Load(bad[i]), 1);
    EXPECT_NE(err.str().find(where[i]), std::string::npos) << err.str();
    // The whole dump is compared, so the record count and the key statistics must be unchanged as
    // well.
    EXPECT_EQ(Dump(), before);
  }
  // A file the failed load would have made is not left behind.
  file = dir.path() + "NEW.DAT";
  // The first record of this text is good and the second repeats its account, so the load gets
  // past the header before it fails.
  EXPECT_EQ(Load(bad[1]), 1);
  std::ostringstream o, e;
  EXPECT_EQ(RunDump(file, 0, true, o, e), 1);
}

TEST_F(ToolTest, ANumberMustReadCompletelyAndADateBeInTheCalendar) {
  ASSERT_EQ(Load(kExport), 0) << err.str();
  const std::string before = Dump();
  const struct {
    const char* line;
    const char* said;
  } cases[] = {
      {"A-0003\tX\t2020-01-01\tabc\t0.00%\t", "column 4 (BALANCE): \"abc\" is not a number"},
      {"A-0003\tX\t2020-01-01\t12abc\t0.00%\t", "column 4 (BALANCE): \"12abc\" is not a number"},
      {"A-0003\tX\t2020-01-01\t1e3\t0.00%\t", "column 4 (BALANCE): \"1e3\" is not a number"},
      {"A-0003\tX\t2020-01-01\t(2.00)\t0.00%\t", "column 4 (BALANCE): \"(2.00)\" is not a number"},
      {"A-0003\tX\t2020-01-01\t2.00-\t0.00%\t", "column 4 (BALANCE): \"2.00-\" is not a number"},
      {"A-0003\tX\t2024-13-45\t2.00\t0.00%\t",
       "column 3 (OPENED): \"2024-13-45\" is not a date of the calendar"},
      {"A-0003\tX\t2023-02-29\t2.00\t0.00%\t",
       "column 3 (OPENED): \"2023-02-29\" is not a date of the calendar"},
  };
  for (const auto& c : cases) {
    err.str("");
    EXPECT_EQ(Load(std::string(kExport) + c.line + "\r\n"), 1) << c.line;
    EXPECT_NE(err.str().find(std::string("in.txt: line 4: ") + c.said), std::string::npos)
        << err.str();
    EXPECT_EQ(Dump(), before);
  }
  // A leap day and an empty date (0000-00-00) are dates.
  err.str("");
  // Takes only the header line from the export, up to and including its line feed, so that the
  // accounts already loaded are not repeated.
  EXPECT_EQ(Load(std::string(kExport).substr(0, std::string(kExport).find('\n') + 1) +
                 "A-0004\tLeap\t2024-02-29\t-2.00\t1.00%\t\r\n"
                 "A-0005\tNone\t0000-00-00\t0.00\t0.00%\t\r\n"),
            0)
      << err.str();
}

TEST_F(ToolTest, HexRecordsMustHaveTheRecordLength) {
  EXPECT_EQ(Load("41 42\n", "hex"), 1);
  EXPECT_NE(err.str().find("line 1: 2 bytes where the records have 36"), std::string::npos)
      << err.str();
}

// Key 0 of ZONES is null on any segment (area, then district, both blank
// when null); key 1, the name, holds every record.
const char* const kZones =
    "DEFINE FILE NAME: ZONES\r\n"
    "DEFINE PAGE SIZE: 1024\r\n"
    "DEFINE NUMBER OF FIELDS: 2\r\n"
    "DEFINE FIELD(0): Area; 2; AREA(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): District; 2; DISTRICT(0); C; C; ; 2\r\n"
    "DEFINE FIELD(2): Name; 6; NAME(1); C; C; ; 3\r\n"
    "DEFINE KEY(0)\r\n"
    "DEFINE KEY SEGMENT(Area): 1000010001; 32;\r\n"
    "DEFINE KEY SEGMENT(District): 1000000001; 32;\r\n"
    "DEFINE KEY(1)\r\n"
    "DEFINE KEY SEGMENT(Name): 0; 0;\r\n";

// Writes bytes as a hex load reads them: "AB" becomes "41 42" and a line feed. The loop variable
// is unsigned, since a negative char would give an index outside the digits.
std::string HexLine(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string line;
  for (unsigned char c : bytes) {
    if (!line.empty()) line += ' ';
    line += kDigits[c >> 4];
    line += kDigits[c & 15];
  }
  return line + "\n";
}

TEST_F(ToolTest, ACreatedKeyNullOnAnySegmentLeavesOutTheRecordsWithOneBlankSegment) {
  dict = dir.Write("ZONES.FYL", kZones);
  file = dir.path() + "ZONES.DAT";
  ASSERT_EQ(RunCreate(dict, "ZONES", file, 0, out, err), 0) << err.str();
  // Each record is 10 bytes: two of area, two of district, six of name. BRAVO has a blank area,
  // CHARLY a blank district and DELTA both, so each way of being null occurs.
  const std::string records[] = {"AB01ALPHA ", "  02BRAVO ", "CD  CHARLY", "    DELTA ",
                                 "AB03ECHO  "};
  std::string hex;
  for (const std::string& r : records) hex += HexLine(r);
  std::istringstream in(hex);
  ASSERT_EQ(RunLoad(dict, "ZONES", file, "hex", 0, in, "in.txt", out, err), 0) << err.str();
  const std::string dump = Dump(0, false);
  EXPECT_NE(dump.find("5 records"), std::string::npos) << dump;
  // The flags 1000010001 in the dictionary are 512 + 16 + 1, shown as 0x0211. The 2 unique values
  // are those of ALPHA and ECHO, the records with both segments filled.
  EXPECT_NE(dump.find("key 0 segment 0: position 1, length 2, flags 0x0211, type 0, null 32, 2 "
                      "unique values"),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("key 1 segment 0: position 5, length 6, flags 0x0000, type 0, null 0, 5 "
                      "unique values"),
            std::string::npos)
      << dump;
  EXPECT_EQ(Records(dump), "AB01ALPHA \nAB03ECHO  \n");
  // The names were chosen in alphabetical order, so key 1 gives all five records in the order they
  // were loaded.
  EXPECT_EQ(Records(Dump(1, false)),
            "AB01ALPHA \n  02BRAVO \nCD  CHARLY\n    DELTA \nAB03ECHO  \n");
}

}  // namespace
}  // namespace hv::tool
