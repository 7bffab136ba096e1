// hvtool export formats a file's records on several jobs at once: every
// format's output is the same bytes (an SQLite database the same rows) for
// any number of jobs, also where a piece depends on the records before it
// (SQLite's INSERTs of 500 rows) or the record's number (the reject list).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/hvtool/demo/demo_suite.h"
#include "apps/hvtool/export/export_command.h"
#include "apps/hvtool/export/output_names.h"
#include "output/table_pieces.h"
#include "testing/fakes.h"

namespace hv::tool {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The rows of a table of an SQLite database, a line each.
std::string TableRows(const std::string& path, const std::string& table) {
  sqlite3* db = nullptr;
  std::string rows;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return rows;
  sqlite3_stmt* select = nullptr;
  const std::string sql = "SELECT * FROM \"" + table + "\" ORDER BY rowid";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr) == SQLITE_OK) {
    while (sqlite3_step(select) == SQLITE_ROW) {
      for (int k = 0; k < sqlite3_column_count(select); ++k) {
        const unsigned char* text = sqlite3_column_text(select, k);
        rows += text ? reinterpret_cast<const char*>(text) : "NULL";
        rows += '|';
      }
      rows += '\n';
    }
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return rows;
}

struct ToolExportJobs : ::testing::Test {
  testing::TempDir dir;
  std::string data;
  void SetUp() override {
    // More records than a statement and two batches of the loop take
    // (output/batch_fill.h), so that the jobs share each file.
    DemoSuiteOptions options{dir.path(), DemoScale{9000, 3}, {"HVDETAIL", "CUSTOMER"}, 1, {}};
    std::string error;
    ASSERT_TRUE(WriteDemoSuite(
        options, [](const DemoFileDone&) {}, error))
        << error;
    data = dir.path() + "DATA/";
  }
  // The export of both files in `format` with `jobs` jobs into OUT-JOBS/;
  // the exit status.
  int Export(Format format, SqlDialect dialect, int jobs, const std::string& out) {
    ExportOptions o;
    o.inputs = {data + "CUSTOMER.DAT", data + "HVDETAIL.DAT"};
    o.format.format = format;
    o.format.style = DefaultStyle(format);
    o.format.utf8 = DefaultUtf8(format);
    o.format.dialect = dialect;
    o.jobs = jobs;
    o.output = format == Format::kSqlite ? out + "export.sqlite" : out;
    std::filesystem::create_directories(out);
    std::ostringstream said, err;
    const int status = RunExport(o, said, err);
    EXPECT_EQ(err.str(), "") << static_cast<int>(format) << " jobs " << jobs;
    return status;
  }
};

TEST_F(ToolExportJobs, EveryFormatIsTheSameForAnyNumberOfJobs) {
  const struct {
    Format format;
    SqlDialect dialect;
    const char* extension;
  } cases[] = {
      {Format::kTxt, SqlDialect::kSqlite, "TXT"}, {Format::kCsv, SqlDialect::kSqlite, "CSV"},
      {Format::kTsv, SqlDialect::kSqlite, "TSV"}, {Format::kJsonl, SqlDialect::kSqlite, "JSONL"},
      {Format::kSql, SqlDialect::kSqlite, "SQL"}, {Format::kSql, SqlDialect::kPostgres, "SQL"},
      {Format::kSqlite, SqlDialect::kSqlite, ""},
  };
  int round = 0;
  for (const auto& c : cases) {
    std::vector<std::string> outputs;
    for (const int jobs : {1, 4}) {
      const std::string out = dir.path() + "out" + std::to_string(round++) + "/";
      ASSERT_EQ(Export(c.format, c.dialect, jobs, out), 0);
      std::string all;
      for (const std::string base : {"CUSTOMER", "HVDETAIL"}) {
        all += c.format == Format::kSqlite
                   ? TableRows(out + "export.sqlite",
                               base == std::string("CUSTOMER") ? "customer" : "hvdetail")
                   : ReadAll(out + base + "." + c.extension);
        all += "\n--\n";
      }
      outputs.push_back(all);
    }
    // Both files, with every record: a line or a row each at the least.
    EXPECT_GT(std::count(outputs[0].begin(), outputs[0].end(), '\n'), 2 * 9000) << c.extension;
    EXPECT_EQ(outputs[0], outputs[1]) << c.extension << " " << static_cast<int>(c.dialect);
  }
}

// The frames a piece of SQLite's INSERT or of a bound row is made of.
TEST(TablePieces, FramesComeBackAsTheyWent) {
  const std::vector<std::string> texts = {"", "a", std::string("\0\1\xff", 3),
                                          std::string(70000, 'x')};
  std::string pieces;
  for (const std::string& t : texts) AppendFrame(t, pieces);
  std::string_view rest = pieces;
  std::string_view text;
  for (const std::string& t : texts) {
    ASSERT_TRUE(NextFrame(rest, text));
    EXPECT_EQ(text, t);
  }
  EXPECT_FALSE(NextFrame(rest, text));
}

// SQLite's rows in statements of kRowsPerInsert, as one format writes them
// record after record.
TEST(TablePieces, SqlRowsEndAStatementEveryFiveHundredRows) {
  for (const size_t rows : {size_t{1}, kRowsPerInsert, kRowsPerInsert + 1}) {
    SqlRows statement("INSERT INTO t VALUES\n(");
    std::string out;
    for (size_t r = 0; r < rows; ++r) statement.Append("1", out);
    statement.AppendEnd(out);
    const size_t statements = (rows + kRowsPerInsert - 1) / kRowsPerInsert;
    size_t inserts = 0;
    for (size_t at = 0; (at = out.find("INSERT", at)) != std::string::npos; ++at) ++inserts;
    EXPECT_EQ(inserts, statements) << rows;
    EXPECT_EQ(std::count(out.begin(), out.end(), ';'), static_cast<long>(statements)) << rows;
    EXPECT_TRUE(out.ends_with("(1);\n")) << rows;
  }
}

}  // namespace
}  // namespace hv::tool
