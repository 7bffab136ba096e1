// What an open of one of the engine's own files gives back when it fails:
// the record manager's status, and the file it concerns.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "engine/sqlite_backend.h"
#include "testing/engine_test_support.h"

namespace hv::engine::testing {
namespace {

TEST(EngineOpenStatus, AFailedOpenNamesItsFileAndAnOpenOneNothing) {
  Harness h;
  ASSERT_EQ(h.Create("GOOD.DAT", kNumberedStructure), 0);
  h.dir.Write("TEXT.DAT", std::string(4096, 'x'));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(h.Path("OTHER.DAT").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db, "CREATE TABLE t(x); PRAGMA application_id = 7;", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);

  struct Case {
    const char* name;
    int16_t status;
  };
  const Case cases[] = {
      {"GOOD.DAT", status::kOk},
      {"MISSING.DAT", status::kFileNotFound},
      {"TEXT.DAT", status::kNotDataFile},   // no database at all
      {"OTHER.DAT", status::kNotDataFile},  // another program's database
  };
  SqliteBackend backend(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OpenedFile opened = backend.Open(h.Path(c.name), true);
    EXPECT_EQ(opened.status.code(), c.status);
    EXPECT_EQ(opened.value != nullptr, c.status == status::kOk);
    if (c.status == status::kOk) {
      EXPECT_TRUE(opened.ok());
      EXPECT_TRUE(opened.status.file().empty());
    } else {
      EXPECT_EQ(opened.status.kind(), Status::Kind::kRecordManager);
      EXPECT_EQ(opened.status.file(), h.Path(c.name));
    }
  }
}

}  // namespace
}  // namespace hv::engine::testing
