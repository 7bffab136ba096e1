/*
 * Wraps one libpq connection and turns its results into a bool and a one-line error text. Connect
 * must succeed before the statements. A COPY runs as CopyIn, any number of CopyData calls, then
 * CopyEnd, or CopyAbort to refuse the rows; copying_ records whether one is under way. Close ends
 * the connection and resets that state, so the object can connect again.
 */
#include "apps/hvtool/export/postgres_connection.h"

#include <libpq-fe.h>

#include "apps/hvtool/export/connection_text.h"

namespace hv::tool {
namespace {

std::string Trimmed(const char* text) {
  // A null message becomes an empty text. Line ends inside the message turn into blanks after
  // those at its end are dropped.
  std::string out = text ? text : "";
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  for (char& c : out)
    if (c == '\n') c = ' ';
  return WithoutPasswords(out);
}

// Takes every result of the statement; true when none failed.
bool Drain(PGconn* conn, std::string& error) {
  // Reading goes on after a failure, because libpq accepts no new command until PQgetResult has
  // returned null. The first error is the one kept.
  bool ok = true;
  while (PGresult* r = PQgetResult(conn)) {
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK && s != PGRES_EMPTY_QUERY) {
      if (ok) error = Trimmed(PQresultErrorMessage(r));
      ok = false;
    }
    PQclear(r);
  }
  return ok;
}

}  // namespace

std::string PgConnection::Message() const {
  std::string m = Trimmed(PQerrorMessage(conn_));
  if (PQstatus(conn_) == CONNECTION_BAD) m = "the connection to the server was lost: " + m;
  return m;
}

bool PgConnection::Connect(const std::string& conninfo, std::string& error) {
  Close();
  conn_ = PQconnectdb(conninfo.c_str());
  // Null means only that libpq could not allocate the connection. Any other failure returns an
  // object that holds the message and still needs PQfinish, so the message is read before Close.
  if (conn_ == nullptr) {
    error = "cannot connect to the database: out of memory";
    return false;
  }
  if (PQstatus(conn_) != CONNECTION_OK) {
    error = "cannot connect to the database: " + Trimmed(PQerrorMessage(conn_));
    Close();
    return false;
  }
  // Notices (a table that exists for IF NOT EXISTS) are not the user's.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
  return true;
}

bool PgConnection::Exec(const std::string& sql, std::string& error) {
  PGresult* r = PQexec(conn_, sql.c_str());
  const ExecStatusType s = PQresultStatus(r);
  const bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY;
  // PQexec can return null; PQresultStatus then reports a fatal error and PQclear does nothing, so
  // only the message needs the test.
  if (!ok) error = r ? Trimmed(PQresultErrorMessage(r)) : Message();
  if (!ok && PQstatus(conn_) == CONNECTION_BAD) error = Message();
  PQclear(r);
  return ok;
}

bool PgConnection::Query(const std::string& sql, const std::vector<std::string>& params,
                         std::vector<std::vector<std::string>>& rows, std::string& error) {
  // These pointers borrow the strings of params, which outlive the call. Null types let the server
  // infer them, and the final 0 asks for text results.
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const std::string& p : params) values.push_back(p.c_str());
  PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                             values.data(), nullptr, nullptr, 0);
  const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
  if (!ok)
    error = PQstatus(conn_) == CONNECTION_BAD || !r ? Message() : Trimmed(PQresultErrorMessage(r));
  rows.clear();
  for (int row = 0; ok && row < PQntuples(r); ++row) {
    rows.emplace_back();
    for (int f = 0; f < PQnfields(r); ++f) rows.back().emplace_back(PQgetvalue(r, row, f));
  }
  PQclear(r);
  return ok;
}

bool PgConnection::CopyIn(const std::string& sql, std::string& error) {
  PGresult* r = PQexec(conn_, sql.c_str());
  const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
  if (!ok) error = r ? Trimmed(PQresultErrorMessage(r)) : Message();
  PQclear(r);
  // Set only when the server is ready for rows, so that CopyAbort does nothing after a refused
  // COPY.
  copying_ = ok;
  return ok;
}

bool PgConnection::CopyData(std::string_view data, std::string& error) {
  // Success means that the data was queued, not that the rows were accepted; a refused row can
  // show up as late as CopyEnd.
  if (PQputCopyData(conn_, data.data(), static_cast<int>(data.size())) == 1) return true;
  error = Message();
  return false;
}

bool PgConnection::CopyEnd(std::string& error) {
  // Cleared before anything can fail, so a CopyAbort after a failed CopyEnd does not end the COPY
  // twice.
  copying_ = false;
  if (PQputCopyEnd(conn_, nullptr) != 1) {
    error = Message();
    return false;
  }
  if (Drain(conn_, error)) return true;
  if (PQstatus(conn_) == CONNECTION_BAD) error = Message();
  return false;
}

void PgConnection::CopyAbort() {
  if (!copying_ || conn_ == nullptr) return;
  copying_ = false;
  std::string ignored;
  // A message in place of null makes the server fail the COPY. Its results are drained so that a
  // ROLLBACK can follow on this connection.
  if (PQputCopyEnd(conn_, "the export was abandoned") == 1) Drain(conn_, ignored);
}

void PgConnection::Close() {
  if (conn_ != nullptr) PQfinish(conn_);
  // The null pointer lets the destructor run after an explicit Close without freeing the
  // connection twice.
  conn_ = nullptr;
  copying_ = false;
}

bool PgConnection::connected() const {
  return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK;
}

std::string PgConnection::Describe() const {
  if (conn_ == nullptr) return "";
  const std::string host = PQhost(conn_) ? PQhost(conn_) : "";
  return "database " + std::string(PQdb(conn_)) + " as " + PQuser(conn_) + " on " +
         (host.empty() ? std::string("the default socket") : host) + ":" + PQport(conn_);
}

}  // namespace hv::tool
