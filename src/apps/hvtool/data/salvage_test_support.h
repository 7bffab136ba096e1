// What the salvage tests share: a file's bytes, the records of a new
// engine file in key 0 order, and a count the report gives.
#pragma once

#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sqlite_util.h"

namespace hv::tool::salvage_testing {

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The records of the engine file at path, in key 0 order.
inline std::vector<std::string> NewRecords(const std::string& path) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  EXPECT_EQ(engine::OpenConnection(path, SQLITE_OPEN_READONLY, &db), SQLITE_OK);
  engine::Statement s;
  EXPECT_EQ(s.Prepare(db, "SELECT data FROM k0 ORDER BY key, id"), SQLITE_OK);
  while (s.Step() == SQLITE_ROW) {
    size_t size = 0;
    const char* p = s.Blob(0, size);
    out.emplace_back(p, size);
  }
  s = engine::Statement();
  sqlite3_close(db);
  return out;
}

// The number after "NAME: " in the report; -1 when it is not there.
inline long long Count(const std::string& report, const std::string& name) {
  const size_t at = report.find("\n" + name + ": ");
  if (at == std::string::npos) return -1;
  return std::atoll(report.c_str() + at + name.size() + 3);
}

}  // namespace hv::tool::salvage_testing
