/*
 * Checks the wording of the notes, then runs the real engine on files in a temporary suite. The
 * second test gives CUSTOMER a data file with longer records than its definition, exports it, then
 * exports the fitting ZONES, and watches row 13 through both. The order matters: the blank row at
 * the end proves something only because the note stood there before.
 */
#include "apps/hvexport/file_notes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "apps/hvexport/dictionary_lookup.h"
#include "apps/hvexport/export_file.h"
#include "engine/record_engine.h"
#include "platform/file_system.h"
#include "testing/export_test_run.h"
#include "testing/test_suite.h"

namespace hv {
namespace {

using testing::Chars;

// NUMBER OF FIELDS holds the last field's number, so CUSTOMER with 1 has two fields and ZONES with
// 0 has one. CUSTOMER's record is 4 + 10 = 14 bytes.
const char* const kDictionary =
    "DEFINE FILE NAME: CUSTOMER\r\n"
    "DEFINE PAGE SIZE: 1024\r\n"
    "DEFINE NUMBER OF FIELDS: 1\r\n"
    "DEFINE FIELD(0): Number; 4; NUMBER(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Name; 10; NAME(1); C; C; ; 2\r\n"
    "DEFINE KEY(0) Number\r\n"
    "DEFINE KEY SEGMENT(Number): 0; 0;\r\n"
    "DEFINE FILE NAME: ZONES\r\n"
    "DEFINE PAGE SIZE: 1024\r\n"
    "DEFINE NUMBER OF FIELDS: 0\r\n"
    "DEFINE FIELD(0): Zone; 4; ZONE(0); C; C; ; 1\r\n"
    "DEFINE KEY(0) Zone\r\n"
    "DEFINE KEY SEGMENT(Zone): 0; 0;\r\n";

TEST(FileNotes, Texts) {
  EXPECT_EQ(TooShortPlaceLine("DATA/METERS.DAT", 17, "Reading"),
            "hvexport: DATA/METERS.DAT: record 17 in key 0 order, field Reading");
  EXPECT_EQ(DefinitionFitText("CUSTOMER", 216, 220),
            "definition HV6CRET.FYL CUSTOMER is 216 bytes, the file's records are 220");
  EXPECT_EQ(DefinitionFitText("CUSTOMER", 220, 216),
            "definition HV6CRET.FYL CUSTOMER is 220 bytes, the file's records are 216");
  EXPECT_EQ(DefinitionFitText("CUSTOMER", 216, 216), "");
}

// On a terminal the text is shown on row 13 for the file it is about.
TEST(FileNotes, ATerminalRunShowsADefinitionThatDoesNotFitOnceForItsFile) {
  testing::TestSuite suite(kDictionary);
  PosixFileSystem files{suite.dir()};  // relative names below the suite, for the engine too
  engine::EngineOptions options;
  options.files = &files;
  engine::RecordEngine engine{options};
  testing::TestRun t(&engine, &files);
  t.SetParam(6, "DATA/");
  // ShowDefinitionFit returns at once in a headless run, so the row would stay blank without this.
  t.tp.platform.headless = false;
  t.tp.keys.pollsMayRunDry = true;
  // CUSTOMER's records as a definition with a longer name wrote them.
  std::string longer = kDictionary;
  // Only the first match changes, which is CUSTOMER's: its records become 4 + 16 = 20 bytes.
  // Number stays at the front, so key 0 is the same in both definitions.
  longer.replace(longer.find("Name; 10;"), 9, "Name; 16;");
  testing::TestSuite other(longer);
  other.MakeDataFile("CUSTOMER", {Chars("C1", 4) + Chars("SMITH", 16)});
  std::filesystem::copy_file(other.dataDir() + "CUSTOMER.DAT", suite.dataDir() + "CUSTOMER.DAT");
  suite.MakeDataFile("ZONES", {Chars("NW", 4)});

  // A place away from row 13, so a cursor left behind by the drawing would be noticed.
  t.run.env.grid.cursorRow = 20;
  t.run.env.grid.cursorCol = 7;
  LookUpAndOpen(t.run, "CUSTOMER.DAT");
  ShowDefinitionFit(t.run, "CUSTOMER.DAT");
  const std::string note = "Definition HV6CRET.FYL CUSTOMER is 14 bytes, the file's records are 20";
  // The row is compared over its full 80 columns, so leftover text after the note fails too.
  EXPECT_EQ(t.run.env.grid.RowText(13), note + std::string(80 - note.size(), ' '));
  EXPECT_EQ(t.run.env.grid.cursorRow, 20);
  EXPECT_EQ(t.run.env.grid.cursorCol, 7);

  ExportDataFile(t.run, "CUSTOMER.DAT");
  EXPECT_EQ(t.run.env.grid.RowText(13), note + std::string(80 - note.size(), ' '));
  // The export goes on in spite of the 14 and 20 bytes, and the name still comes out whole.
  EXPECT_EQ(suite.Read("DATA/CUSTOMER.TXT"), "NUMBER\tNAME\t\r\nC1\tSMITH\t\r\n");
  // The next file fits its definition: the row is free again.
  ExportDataFile(t.run, "ZONES.DAT");
  EXPECT_EQ(t.run.env.grid.RowText(13), std::string(80, ' '));
  EXPECT_TRUE(t.Shown().empty());
}

}  // namespace
}  // namespace hv
