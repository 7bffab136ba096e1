// End-to-end runs of the built hvexport (headless) on genuine record-manager
// files: VARIABLE.DAT and MBBSEMU.DAT of the shared fixtures, copied into a
// suite's data directory under known names and described by a small
// dictionary each, and a genuine file written here whose key 0 is null on
// any segment. The text files are compared byte for byte with what the
// files are known to hold.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "testing/genuine_fixtures.h"
#include "testing/synthetic_genuine_file.h"
#include "testing/test_suite.h"

namespace hv {
namespace {

// VARIABLE.DAT as PROPERTY: the fixed part only (the export reads
// fixed-position fields); key 0 is n mod 64 with duplicates. MBBSEMU.DAT as
// CUSTOMER: key 0 is the zstring "Sysop" that all four records share. Each
// dictionary names every key of its file, so that the statistics the export
// asks for fit the buffer it sizes from them.
const char* const kDictionary =
    "Genuine files for the export's end-to-end runs.\r\n"
    "DEFINE FILE NAME: PROPERTY\r\n"
    "DEFINE FILE PATH: 6\r\n"
    "DEFINE PAGE SIZE: 512\r\n"
    "DEFINE NUMBER OF FIELDS: 2\r\n"
    "DEFINE FIELD(0): Marker; 4; MARK(0); L; N; ###########0; 1\r\n"
    "DEFINE FIELD(1): Group; 2; GROUP(0); I; N; 00; 2\r\n"
    "DEFINE FIELD(2): Number; 2; NUMBER(1); I; N; 0000; 3\r\n"
    "DEFINE KEY(0) Group\r\n"
    "DEFINE KEY SEGMENT(Group): 0; 0;\r\n"
    "DEFINE FILE NAME: CUSTOMER\r\n"
    "DEFINE FILE PATH: 6\r\n"
    "DEFINE PAGE SIZE: 512\r\n"
    "DEFINE NUMBER OF FIELDS: 4\r\n"
    "DEFINE FIELD(0): Lead; 2; LEAD(0); I; N; 0; 1\r\n"
    "DEFINE FIELD(1): User; 32; USER(0); C; C; ; 2\r\n"
    "DEFINE FIELD(2): Number; 4; NUM(0); L; N; ###########0; 3\r\n"
    "DEFINE FIELD(3): Text; 32; TEXT(1); C; C; ; 4\r\n"
    "DEFINE FIELD(4): Id; 4; ID(1); L; N; 0; 5\r\n"
    "DEFINE KEY(0) User\r\n"
    "DEFINE KEY SEGMENT(User): 0; 0;\r\n"
    "DEFINE KEY(1) Number\r\n"
    "DEFINE KEY SEGMENT(Number): 0; 0;\r\n"
    "DEFINE KEY(2) Text\r\n"
    "DEFINE KEY SEGMENT(Text): 0; 0;\r\n"
    "DEFINE KEY(3) Id\r\n"
    "DEFINE KEY SEGMENT(Id): 0; 0;\r\n"
    "METERS: a genuine file whose key 0 (area, then district) is null on any\r\n"
    "segment. The dictionary gives the key no flags: the file's own decide.\r\n"
    "DEFINE FILE NAME: METERS\r\n"
    "DEFINE FILE PATH: 6\r\n"
    "DEFINE PAGE SIZE: 512\r\n"
    "DEFINE NUMBER OF FIELDS: 2\r\n"
    "DEFINE FIELD(0): Area; 2; AREA(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): District; 2; DISTRICT(1); C; C; ; 2\r\n"
    "DEFINE FIELD(2): Number; 4; NUMBER(0); L; N; 0; 3\r\n"
    "DEFINE KEY(0) Area\r\n"
    "DEFINE KEY SEGMENT(Area): 0; 0;\r\n"
    "DEFINE KEY SEGMENT(District): 0; 0;\r\n";

// Record n of VARIABLE.DAT: 0xDEADBEEF, n mod 64, n. In key 0's order the
// groups come one after another, each in physical order, which is n's.
std::string VariableText() {
  std::string text = "MARKER\tGROUP\tNUMBER\t\r\n";
  char line[64];
  for (int i = 0; i < 1024; ++i) {
    const int group = i / 16, n = group + 64 * (i % 16);
    std::snprintf(line, sizeof line, "  -559038737\t%02d\t%04d\t\r\n", group, n);
    text += line;
  }
  return text;
}

// The four records of MBBSEMU.DAT, in physical order (key 3's order too).
std::string MbbsemuText() {
  auto zstring = [](const std::string& s) { return s + std::string(32 - s.size(), '\0'); };
  return "LEAD\tUSER\tNUMBER\tTEXT\tID\t\r\n"
         "0\t" +
         zstring("Sysop") + "\t        3444\t" + zstring("3444") +
         "\t1\t\r\n"
         "0\t" +
         zstring("Sysop") + "\t        7776\t" + zstring("7776") +
         "\t2\t\r\n"
         "0\t" +
         zstring("Sysop") + "\t  1052234073\t" + zstring("StringValue") +
         "\t3\t\r\n"
         "0\t" +
         zstring("Sysop") + "\t  -615634567\t" + zstring("stringValue") + "\t4\t\r\n";
}

// METERS.DAT, 6.x: area (2 bytes), district (2 bytes), number (4 bytes),
// records of the given keys (area and district) numbered from 1; key 0 is
// area then district, with these flags (the area's segmented too).
void WriteMetersOf(const std::string& path, const std::vector<std::string>& keys,
                   uint16_t areaFlags, uint16_t districtFlags, uint8_t nullValue = 0,
                   uint32_t distinct = 0) {
  using namespace genuine;
  SyntheticFile spec;
  spec.format = Format::kV6;
  spec.pageSize = 512;
  spec.recordLength = 8;
  for (uint16_t s = 0; s < 2; ++s) {
    KeySegment seg;
    seg.offset = static_cast<uint16_t>(2 * s);
    seg.length = 2;
    seg.flags = s == 0 ? static_cast<uint16_t>(areaFlags | kKeySegmented) : districtFlags;
    seg.nullValue = nullValue;
    seg.distinctValues = distinct;
    spec.segments.push_back(seg);
  }
  WriteSyntheticFile(path, spec, keys.size(), [&keys](size_t i, std::string& out) {
    out = keys[i];
    const int32_t number = static_cast<int32_t>(i) + 1;
    out.append(reinterpret_cast<const char*>(&number), 4);
  });
}

// Each segment null when blank, flagged null on any segment (0x0200), with
// duplicates. Records 2, 3 and 4 have a blank segment.
void WriteMeters(const std::string& path) {
  using namespace genuine;
  constexpr uint16_t kFlags = kKeyNullAny | kKeyDuplicates;
  WriteMetersOf(path, {"N1D1", "  D2", "S1  ", "    ", "E1D1", "N1D0"}, kFlags, kFlags, ' ', 3);
}

// Key 0 unique: the area descending without case, then the district.
void WriteUniqueMeters(const std::string& path, const std::vector<std::string>& keys) {
  using namespace genuine;
  WriteMetersOf(path, keys, kKeyDescending | kKeyNoCase, 0);
}

struct GenuineExport : ::testing::Test {
  GenuineExport() : suite(kDictionary) {}

  void Place(const std::string& fixture, const std::string& name) {
    std::filesystem::copy_file(fixture, suite.dataDir() + name);
  }
  void Run(const std::string& jobs = "") {
    const std::string script =
        "cd '" + suite.dir() + "' || exit 99\n" +
        (jobs.empty() ? "" : "export HV_EXPORT_JOBS=" + jobs + "\n") +
        "unset HV_HOME_DIR HV_RETURN_DIR HV_RETURN_PROGRAM HV_PROGRAM_TITLE HV_PROGRAM_PATH "
        "HV_DRIVER_NAME HV_DEVICE_NAME VOKDEVICE VOKDRIVER HV_PRINTER_PATH\n"
        "export HV_SCREEN=headless HV_DEVICE_NAME='" +
        suite.dir() + "LIST.TXT'\nexec '" HVEXPORT_PATH "' </dev/null >'" + suite.dir() +
        "run.out' 2>'" + suite.dir() + "run.err'\n";
    suite.Write("run.sh", script);
    const int rc = std::system(("bash '" + suite.dir() + "run.sh'").c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    status = WEXITSTATUS(rc);
    err = suite.Read("run.err");
  }
  bool Has(const std::string& text) const { return err.find(text) != std::string::npos; }

  testing::TestSuite suite;
  int status = -1;
  std::string err;
};

TEST_F(GenuineExport, VariableLengthRecordsExportTheirFixedPartsInKey0Order) {
  HV_GENUINE_FIXTURE(fixture, "VARIABLE.DAT");
  Place(fixture, "PROPERTY.DAT");
  Run();
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(suite.Read("DATA/PROPERTY.TXT"), VariableText());
  EXPECT_TRUE(Has("DATA/PROPERTY.DAT: 1024 records, 1024 lines written to DATA/PROPERTY.TXT"))
      << err;
  EXPECT_FALSE(suite.Exists("DATA/VOKERROR.DAT"));
}

TEST_F(GenuineExport, FixedRecordsExportByteForByte) {
  HV_GENUINE_FIXTURE(fixture, "MBBSEMU.DAT");
  Place(fixture, "CUSTOMER.DAT");
  Run();
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(suite.Read("DATA/CUSTOMER.TXT"), MbbsemuText());
  EXPECT_TRUE(Has("DATA/CUSTOMER.DAT: 4 records, 4 lines written to DATA/CUSTOMER.TXT")) << err;
  // Reading leaves the genuine file as it was.
  std::ifstream in(fixture, std::ios::binary);
  EXPECT_EQ(suite.Read("DATA/CUSTOMER.DAT"), std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST_F(GenuineExport, AKeyNullOnAnySegmentLeavesOutTheRecordsWithABlankSegment) {
  WriteMeters(suite.dataDir() + "METERS.DAT");
  Run();
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(suite.Read("DATA/METERS.TXT"),
            "AREA\tDISTRICT\tNUMBER\t\r\n"
            "E1\tD1\t5\t\r\n"
            "N1\tD0\t6\t\r\n"
            "N1\tD1\t1\t\r\n");
  EXPECT_TRUE(
      Has("DATA/METERS.DAT: 6 records, 3 lines written to DATA/METERS.TXT, 3 records not "
          "in key 0 (a null key value leaves a record out)"))
      << err;
}

TEST_F(GenuineExport, AUniqueKeyDescendingWithoutCaseWalksInItsOwnOrder) {
  // The walk's check compares keys as the file's key does: "ab" and "AB"
  // are one area, told apart by the district, and areas run from Z to A.
  WriteUniqueMeters(suite.dataDir() + "METERS.DAT", {"abD1", "ABD2", "zzD1", "MxD0"});
  for (const char* jobs : {"1", "2", "8"}) {
    Run(jobs);
    EXPECT_EQ(status, 0) << jobs << ": " << err;
    EXPECT_EQ(suite.Read("DATA/METERS.TXT"),
              "AREA\tDISTRICT\tNUMBER\t\r\n"
              "zz\tD1\t3\t\r\n"
              "Mx\tD0\t4\t\r\n"
              "ab\tD1\t1\t\r\n"
              "AB\tD2\t2\t\r\n")
        << jobs;
  }
}

TEST_F(GenuineExport, AValueOfAUniqueKeyTwiceEndsTheWalkThereAtEveryNumberOfJobs) {
  // A damaged record whose key is another's: the reader sorts both into
  // key 0's order, and the walk's check stops before the second.
  std::vector<std::string> keys;
  for (int i = 0; i < 300; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "%c%c%02d", 'A' + i / 100, 'A' + i / 10 % 10, i % 10);
    keys.push_back(key);
  }
  keys[200] = keys[150];
  WriteUniqueMeters(suite.dataDir() + "METERS.DAT", keys);
  suite.Write("DATA/METERS.TXT", "the earlier export\r\n");
  std::string first;
  for (const char* jobs : {"1", "2", "8"}) {
    std::filesystem::remove(suite.dataDir() + "VOKERROR.DAT");
    Run(jobs);
    EXPECT_EQ(status, 1) << jobs << ": " << err;
    EXPECT_EQ(suite.Read("DATA/METERS.TXT"), "the earlier export\r\n") << jobs;
    // Descending areas: the 99 records of "CJ" to "CA" first, the 40 of
    // "BJ" to "BG", then "BF00" (records 151 and 201) twice.
    EXPECT_TRUE(
        Has("DATA/METERS.DAT: 300 records, the walk stopped at status 2 after 140 lines (160 "
            "records not written): record 141 repeats a value of key 0, which is unique; "
            "DATA/METERS.TXT is left as it was"))
        << jobs << ": " << err;
    EXPECT_NE(suite.Read("DATA/VOKERROR.DAT").find("\"reading DATA/METERS.DAT\",\"\",\" 2\""),
              std::string::npos);
    if (first.empty()) first = err;
    EXPECT_EQ(err, first) << jobs;
  }
}

}  // namespace
}  // namespace hv
