/*
 * Tests the demo suite from the outside: a Suite writes one into a temporary directory, Records
 * reads a data file back through the record engine, and Fields picks values out of the raw records
 * using the suite's own dictionary. On these rest checks of repeatability, of opening the files as
 * the program does, of references and sums across files, and of refused input. Several expected
 * counts follow from how many records of one file belong to one of another, so they change with
 * the suite sizes chosen.
 */
#include "apps/hvtool/demo/demo_suite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "apps/hvtool/data/definition.h"
#include "apps/hvtool/demo/demo_files.h"
#include "dictionary/data_file.h"
#include "dictionary/dictionary_reader.h"
#include "dictionary/record_call.h"
#include "screen/message_source.h"
#include "testing/fakes.h"

namespace hv::tool {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A suite written by WriteDemoSuite into a temporary directory.
struct Suite {
  // Does not check the result itself: a test has to look at ok before it uses the files, and error
  // says what went wrong.
  explicit Suite(int64_t records, uint64_t seed = 1, std::vector<std::string> only = {},
                 size_t jobs = 1) {
    DemoSuiteOptions options{dir.path(), DemoScale{records, seed}, std::move(only), jobs, {}};
    ok = WriteDemoSuite(
        options, [this](const DemoFileDone& d) { done.push_back(d.path); }, error);
  }
  std::string Data(std::string_view name) const {
    return dir.path() + "DATA/" + std::string(name) + ".DAT";
  }

  testing::TempDir dir;
  bool ok = false;
  std::string error;
  std::vector<std::string> done;
};

// The records of a data file in the order of a key, read through the engine.
std::vector<std::string> Records(const std::string& path, int16_t key = 0) {
  ToolRun t;
  std::vector<std::string> records;
  EXPECT_EQ(OpenFile(t, path, -2, 4096), 0) << path;
  // Operation 12 gets the first record by the key, and 6 the next one on each later pass.
  for (int16_t op = 12;; op = 6) {
    // Set again on each pass, since the call takes the room in the buffer and gives back the
    // length of the record, which the substr uses.
    uint16_t length = 4096;
    // Any status but 0 ends the reading, be it the end of the file or a failure, so a caller that
    // needs completeness should check the number of records.
    if (Call(t, op, length, key) != 0) break;
    records.push_back(t.run.model.recordBuffers.at(kToolSlot).substr(0, length));
  }
  CloseFile(t);
  return records;
}

// The fields of one definition of the suite's dictionary.
class Fields {
 public:
  Fields(const Suite& suite, const std::string& name) {
    std::string error;
    EXPECT_TRUE(ReadDefinition(t_, suite.dir.path() + "HV6CRET.FYL", name, error)) << error;
    layout_ = std::make_unique<DemoLayout>(t_.run.model, kToolSlot);
  }
  // A character field without its trailing blanks.
  std::string Text(const std::string& record, std::string_view field) const {
    const FieldSpot f = layout_->Field(field, 'C');
    std::string text = record.substr(f.offset, f.length);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  int64_t Money(const std::string& record, std::string_view field) const {
    int64_t v = 0;
    // The value may lie at any offset in the record, so it is copied out and not read through a
    // cast pointer. It is the stored integer, which lets the tests compare amounts exactly.
    std::memcpy(&v, record.data() + layout_->Field(field, '$').offset, sizeof v);
    return v;
  }
  int16_t Int(const std::string& record, std::string_view field) const {
    int16_t v = 0;
    std::memcpy(&v, record.data() + layout_->Field(field, 'I').offset, sizeof v);
    return v;
  }
  // The values of a character field over all records of the suite's file.
  std::set<std::string> Values(const std::vector<std::string>& records,
                               std::string_view field) const {
    // A set, so repeated values count once; its size is the number of distinct values.
    std::set<std::string> values;
    for (const auto& r : records) values.insert(Text(r, field));
    return values;
  }

 private:
  // The layout refers to the model inside t_, so t_ is declared first and destroyed last.
  ToolRun t_;
  std::unique_ptr<DemoLayout> layout_;
};

TEST(DemoSuite, TheSameSeedGivesTheSameRecordsAnotherSeedOthers) {
  // Suite b has the seed of a but four jobs, so equal records also show that the number of threads
  // does not matter. Suite c differs from a in the seed alone.
  Suite a(60, 7), b(60, 7, {}, 4), c(60, 8);
  ASSERT_TRUE(a.ok && b.ok && c.ok) << a.error << b.error << c.error;
  for (std::string_view name : DemoFileNames()) {
    const auto records = Records(a.Data(name));
    EXPECT_EQ(records.size(), 60u) << name;
    EXPECT_EQ(records, Records(b.Data(name))) << name;
  }
  // Some files come out alike under any seed, such as RATECLS, whose maker draws nothing at
  // random; so the difference is asked of these files only.
  for (std::string_view name : {"PROPERTY", "CUSTOMER", "ACCOUNTS", "INVOICE", "HVDETAIL"})
    EXPECT_NE(Records(a.Data(name)), Records(c.Data(name))) << name;
}

// Goes through ReadDictionary and OpenDataFile in slot 1 in place of the tool's own helpers used
// by Records.
TEST(DemoSuite, EveryDataFileOpensWithTheProgramsOwnOpenAndHoldsItsRecords) {
  Suite suite(40);
  ASSERT_TRUE(suite.ok) << suite.error;
  EXPECT_EQ(suite.done.size(), 15u);
  for (std::string_view name : DemoFileNames()) {
    ToolRun t;
    ReadOptions quietRead;
    quietRead.reportFailure = false;
    OpenOptions quiet;
    quiet.reportFailure = false;
    t.run.model.fileDefs.at(1).keyNumber = 0;
    ASSERT_TRUE(ReadDictionary(t.run, t.report, 1, suite.dir.path() + "HV6CRET.FYL",
                               std::string(name), quietRead))
        << name;
    t.run.model.fileDefs.at(1).name = std::string(name) + ".DAT";
    // The file name is padded with blanks to 13 characters: "RATES.DAT" has 9 and gets 4 more.
    t.run.model.fileDefs.at(1).name.resize(13, ' ');
    ASSERT_EQ(OpenDataFile(t.run, t.report, 1, suite.dir.path() + "DATA/", quiet), 0) << name;
    const FileDef& file = t.run.model.fileDefs.at(1);
    // Compares the record length and last field the slot holds after the open with those of the
    // definition, which shows that the file was created to fit it.
    EXPECT_EQ(file.recLen, file.definedRecLen) << name;
    EXPECT_EQ(file.lastField, file.definedLastField) << name;
    EXPECT_EQ(FileStat(t.run, t.report, 1, "RECORDS").value, 40) << name;
    EXPECT_EQ(t.TakeMessages(), std::vector<std::string>{}) << name;
    EXPECT_EQ(CloseDataFile(t.run, 1), 0) << name;
  }
}

TEST(DemoSuite, SuiteFilesAreTheSamplesAndTheCompiledMessages) {
  // One record of one data file is enough here, as the suite files are written whatever data files
  // are wanted.
  Suite suite(1, 1, {"RATECLS"});
  ASSERT_TRUE(suite.ok) << suite.error;
  const std::string samples = std::string(HV_SOURCE_DIR) + "/samples/demo/";
  for (const char* name : {"HVPASS", "PCODE", "COLORS.DAT", "HV6CRET.FYL"})
    EXPECT_EQ(ReadFile(suite.dir.path() + name), ReadFile(samples + name)) << name;
  const std::string source = samples + "messages.txt";
  // Without the message source in the samples this part is skipped. With it, the number of
  // messages and their numbers in order are compared, not their texts.
  if (std::filesystem::exists(source)) {
    std::vector<MessageText> expected, written;
    std::string error;
    ASSERT_TRUE(ParseMessageSource(ReadFile(source), expected, error)) << error;
    ASSERT_TRUE(ReadMessageFile(ReadFile(suite.dir.path() + "HVHELP.DAT"), written, error))
        << error;
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i].number, expected[i].number);
  }
  EXPECT_EQ(suite.done, std::vector<std::string>{suite.Data("RATECLS")});
  // Shows that a file not named in the list is not made.
  EXPECT_FALSE(std::filesystem::exists(suite.Data("RATES")));
}

TEST(DemoSuite, FilesReferToRecordsOfEachOther) {
  Suite suite(60);
  ASSERT_TRUE(suite.ok) << suite.error;
  std::map<std::string, std::vector<std::string>> data;
  std::map<std::string, std::unique_ptr<Fields>> fields;
  for (std::string_view name : DemoFileNames()) {
    data[std::string(name)] = Records(suite.Data(name));
    fields[std::string(name)] = std::make_unique<Fields>(suite, std::string(name));
  }
  // The distinct values of a field in one file: the target sets as well as the referring values
  // are gathered with it.
  auto keys = [&](const std::string& file, std::string_view field) {
    return fields[file]->Values(data[file], field);
  };
  const auto customers = keys("CUSTOMER", "Customer No");
  const auto properties = keys("PROPERTY", "Property Id");
  const auto accounts = keys("ACCOUNTS", "Account No");
  const auto meters = keys("METERS", "Meter No");
  const auto invoices = keys("INVOICE", "Invoice No");
  const auto rates = keys("RATES", "Rate Code");
  const auto classes = keys("RATECLS", "Rate Class");
  // Sixty distinct values from sixty records mean that no account number or rate code occurs
  // twice.
  ASSERT_EQ(accounts.size(), 60u);
  ASSERT_EQ(rates.size(), 60u);
  struct Reference {
    const char* file;
    const char* field;
    // Refers to the sets above without copying them; they live until the end of the test.
    const std::set<std::string>& in;
  };
  const Reference references[] = {
      {"ACCOUNTS", "Customer No", customers}, {"ACCOUNTS", "Property Id", properties},
      {"ACNTRATE", "Account No", accounts},   {"ACNTRATE", "Rate Code", rates},
      {"METERS", "Account No", accounts},     {"INVOICE", "Account No", accounts},
      {"HVDETAIL", "Invoice No", invoices},   {"HVDETAIL", "Rate Code", rates},
      {"HVSUBDTL", "Invoice No", invoices},   {"INVCHIST", "Account No", accounts},
      {"INVCHIST", "Invoice No", invoices},   {"INVCRATE", "Invoice No", invoices},
      {"INVCRATE", "Rate Code", rates},       {"RATES", "Rate Class", classes},
      {"RATEDTL", "Rate Code", rates},        {"RATELBL", "Rate Code", rates},
  };
  for (const Reference& ref : references) {
    for (const std::string& value : keys(ref.file, ref.field))
      EXPECT_TRUE(ref.in.count(value)) << ref.file << " " << ref.field << " \"" << value << "\"";
  }
  // Kept out of the table because a line without a meter has a blank here, which is allowed.
  for (const std::string& meter : keys("HVDETAIL", "Meter No"))
    EXPECT_TRUE(meter.empty() || meters.count(meter)) << meter;
}

// Amounts are gathered by invoice number, and by invoice and line number, and then compared as
// integers, so a difference of a single unit fails.
TEST(DemoSuite, AnInvoiceIsTheSumOfItsLinesAndALineOfItsTiers) {
  Suite suite(90);
  ASSERT_TRUE(suite.ok) << suite.error;
  Fields invoice(suite, "INVOICE"), detail(suite, "HVDETAIL"), tiers(suite, "HVSUBDTL");
  std::map<std::string, int64_t> charges, lineAmounts, tierAmounts;
  for (const auto& r : Records(suite.Data("HVDETAIL"))) {
    const std::string no = detail.Text(r, "Invoice No");
    charges[no] += detail.Money(r, "Amount") + detail.Money(r, "Tax Amount");
    // The key joins invoice and line number with a slash, the same form as for the tiers below, so
    // that the two maps can be matched.
    lineAmounts[no + "/" + std::to_string(detail.Int(r, "Line No"))] = detail.Money(r, "Amount");
  }
  for (const auto& r : Records(suite.Data("HVSUBDTL"))) {
    tierAmounts[tiers.Text(r, "Invoice No") + "/" + std::to_string(tiers.Int(r, "Line No"))] +=
        tiers.Money(r, "Step Amount");
  }
  // 90 detail records at three an invoice reach 30 invoices.
  ASSERT_EQ(charges.size(), 30u);  // three lines an invoice
  int checked = 0;
  for (const auto& r : Records(suite.Data("INVOICE"))) {
    const std::string no = invoice.Text(r, "Invoice No");
    // The INVOICE file holds 90 invoices, but detail lines exist for 30 of them; the others have
    // nothing to be compared with.
    if (!charges.count(no)) continue;
    EXPECT_EQ(invoice.Money(r, "Current Charges"), charges[no]) << no;
    EXPECT_EQ(invoice.Money(r, "Amount Due"), invoice.Money(r, "Prior Balance") -
                                                  invoice.Money(r, "Payments") +
                                                  invoice.Money(r, "Adjustments") + charges[no])
        << no;
    ++checked;
  }
  // Makes sure that the loop really compared 30 invoices and did not pass by skipping them.
  EXPECT_EQ(checked, 30);
  // The 90 tier records come two to a metered line, which gives 45 lines, and with two such lines
  // an invoice these cover 22 invoices and half of the next.
  ASSERT_EQ(tierAmounts.size(), 45u);  // two metered lines of 22.5 invoices
  for (const auto& [line, amount] : tierAmounts) EXPECT_EQ(lineAmounts[line], amount) << line;
}

TEST(DemoSuite, TheDataHoldsTheEdgeCasesAnExportMeets) {
  Suite suite(50);
  ASSERT_TRUE(suite.ok) << suite.error;
  Fields property(suite, "PROPERTY");
  bool lineBreak = false, outerBlanks = false, capitals = false;
  for (const auto& r : Records(suite.Data("PROPERTY"))) {
    const std::string notes = property.Text(r, "Notes");
    // The line break must come after some text: one at position 0 does not count.
    lineBreak |= notes.find("\r\n") != std::string::npos && notes.find("\r\n") > 0;
    // Text strips trailing blanks only, so leading ones are still there to be found; notes made of
    // nothing but blanks arrive empty and do not match.
    outerBlanks |= notes.starts_with("  ") && notes.find_first_not_of(' ') != std::string::npos;
    const std::string street = property.Text(r, "Street Name");
    // More than three characters without a lower-case letter; the length keeps short names and
    // blanks from passing as capitals.
    capitals |= street.size() > 3 &&
                street.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
  }
  EXPECT_TRUE(lineBreak);
  EXPECT_TRUE(outerBlanks);
  EXPECT_TRUE(capitals);
  // The service charge lines have no meter: the meter key leaves them out.
  Fields detail(suite, "HVDETAIL");
  const auto lines = Records(suite.Data("HVDETAIL"));
  size_t blank = 0;
  for (const auto& r : lines) blank += detail.Text(r, "Meter No").empty() ? 1 : 0;
  // 50 lines are 16 invoices of three lines and two lines of a seventeenth. One line in three has
  // no meter, and the two left over both have one, hence 16.
  EXPECT_EQ(blank, 16u);
  // Read by key 1, the file gives fewer records than by key 0, by exactly the number of lines with
  // a blank meter.
  EXPECT_EQ(Records(suite.Data("HVDETAIL"), 1).size(), lines.size() - blank);
}

TEST(DemoSuite, ADataDirectoryThatCannotBeMadeIsReported) {
  testing::TempDir dir;
  // A plain file takes the name of the data directory, so making that directory fails and the run
  // ends before any worker starts.
  dir.Write("DATA", "a file where the data directory should be");
  std::string error;
  DemoSuiteOptions options{dir.path(), DemoScale{5, 1}, {}, 2, {}};
  EXPECT_FALSE(WriteDemoSuite(
      options, [](const DemoFileDone&) {}, error));
  EXPECT_NE(error.find("DATA"), std::string::npos) << error;
}

// The first definition calls the field by another name; the second has the right name but type L
// where the maker asks for C. These lead to the two different errors of DemoLayout::Field.
TEST(DemoSuite, AMakerRefusesADefinitionWithoutItsFields) {
  const struct {
    const char* field0;
    const char* expected;
  } cases[] = {
      {"DEFINE FIELD(0): Class; 4; CLASS(0); C; C; ; 1", "has no field \"Rate Class\""},
      {"DEFINE FIELD(0): Rate Class; 4; CLASS(0); L; N; 0; 1", "\"Rate Class\" of RATECLS is not"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    const std::string dict = dir.Write(
        "D.FYL", std::string("DEFINE FILE NAME: RATECLS\r\nDEFINE NUMBER OF FIELDS: 0\r\n") +
                     c.field0 + "\r\n");
    ToolRun t;
    std::string error;
    // The definition itself must be read without complaint, so that the refusal below can come
    // only from the maker.
    ASSERT_TRUE(ReadDefinition(t, dict, "RATECLS", error)) << error;
    const DemoLayout layout(t.run.model, kToolSlot);
    try {
      // The maker's constructor looks up its fields, so the exception comes here, before any Make.
      // Getting to the next line means that the definition was accepted.
      MakeRecordMaker("RATECLS", layout, DemoScale{});
      ADD_FAILURE() << "no refusal of " << c.field0;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace hv::tool
