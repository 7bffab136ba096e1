// One libpq connection as hvtool uses it: statements, a query's text
// rows, and a COPY FROM STDIN. Every message is libpq's own without its
// line ends, passwords masked (connection_text.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct pg_conn;

namespace hv::tool {

class PgConnection {
 public:
  PgConnection() = default;
  ~PgConnection() { Close(); }
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  bool Connect(const std::string& conninfo, std::string& error);
  // A statement that returns no rows.
  bool Exec(const std::string& sql, std::string& error);
  // A query with text parameters; its rows' values as text (NULL as "").
  bool Query(const std::string& sql, const std::vector<std::string>& params,
             std::vector<std::vector<std::string>>& rows, std::string& error);
  // COPY ... FROM STDIN: start it, send its data, end it.
  bool CopyIn(const std::string& sql, std::string& error);
  bool CopyData(std::string_view data, std::string& error);
  bool CopyEnd(std::string& error);
  // Ends a COPY in progress, refusing its rows.
  void CopyAbort();
  void Close();

  bool open() const { return conn_ != nullptr; }
  // Open, and not lost.
  bool connected() const;
  // "database suite as hv on /tmp/pg:54329"
  std::string Describe() const;

 private:
  std::string Message() const;
  pg_conn* conn_ = nullptr;
  bool copying_ = false;
};

}  // namespace hv::tool
