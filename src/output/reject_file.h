// The impossible dates of one exported data file (date_values.h): NULL in
// the output, and listed in NAME.rejects beside it, a CSV file in UTF-8
// with a line per value: the record's key 0 (a column for each of its
// columns; the record's number in key order when key 0 is no run of whole
// fields), the column and the value the record holds. Written under a
// temporary name and put in place when the export is complete; a complete
// export without rejects removes an earlier NAME.rejects, so the file is
// always that of the last export.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "output/record_source.h"
#include "output/sql_schema.h"

namespace hv::output {

class RejectFile {
 public:
  // path empty: no rejects are listed (they are still counted).
  explicit RejectFile(std::string path) : path_(std::move(path)) {}
  ~RejectFile() { Abandon(); }
  RejectFile(const RejectFile&) = delete;
  RejectFile& operator=(const RejectFile&) = delete;

  // The columns of key 0 a line names the record by (a column for each of
  // its columns); empty: by the record's number.
  static std::vector<size_t> KeyColumns(const SqlTable& table);
  // Appends the lines of the rejected cells of the source's record (the
  // cells it last gave), each framed (table_pieces.h) and without
  // the record's number: what a format job hands on for Add.
  static void AppendEntries(const RecordSource& source, const SqlTable& table,
                            const std::vector<size_t>& key, std::string& out);
  // The entries AppendEntries made for record `record` (its number in key
  // order, from 1). False when the file cannot be written.
  bool Add(const SqlTable& table, int64_t record, std::string_view entries, std::string& error);
  // The walk was complete: the file put in place, or an earlier one removed.
  bool Finish(std::string& error);
  // The walk was not: nothing of this one stays.
  void Abandon();

  int64_t count() const { return count_; }
  const std::string& path() const { return path_; }

 private:
  bool Open(const SqlTable& table, std::string& error);
  bool Write(const std::string& line, std::string& error);

  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  int64_t count_ = 0;
  std::vector<size_t> key_;  // the columns of key 0; empty: the record's number
  std::string line_;
};

}  // namespace hv::output
