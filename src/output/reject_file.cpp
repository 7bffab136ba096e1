/*
 * Collects rejected dates into a CSV file that takes its name only once Finish renames it.
 * AppendEntries frames the lines of one record from its cells; Add later unpacks, counts and
 * writes them, opening the temporary file at the first one. Abandon, also run by the destructor,
 * deletes what was not finished. The key given to AppendEntries must be that of KeyColumns for the
 * same table, or its lines do not match the header.
 */
#include "output/reject_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "output/table_format.h"
#include "output/table_pieces.h"
#include "platform/replacement_file.h"

namespace hv::output {

bool RejectFile::Open(const SqlTable& table, std::string& error) {
  ReplacementFile made;
  const int failed = made.Create(path_);
  if (failed == 0) file_ = ::fdopen(made.descriptor(), "wb");
  if (file_ == nullptr) {
    error = "cannot write " + path_ + " (" +
            (made.fault().empty() ? std::string(std::strerror(errno)) : "it is " + made.fault()) +
            ")";
    return false;
  }
  // Kept so that Finish can rename the file and Abandon can remove it.
  temporary_ = made.path();
  made.Release();
  key_ = KeyColumns(table);
  std::string header;
  if (key_.empty()) header = "record,";
  for (const size_t k : key_) {
    AppendCsvField(table.columns[k], header);
    header.push_back(',');
  }
  header += "field,value\r\n";
  return Write(header, error);
}

bool RejectFile::Write(const std::string& line, std::string& error) {
  if (std::fwrite(line.data(), 1, line.size(), file_) == line.size()) return true;
  error = "cannot write " + path_ + " (" + std::strerror(errno) + ")";
  return false;
}

std::vector<size_t> RejectFile::KeyColumns(const SqlTable& table) {
  std::vector<size_t> key;
  // DescribeTable leaves out a key 0 that does not cover whole fields; key then stays empty and
  // lines go by record number.
  for (const SqlKey& k : table.keys)
    if (k.number == 0) key = k.columns;
  return key;
}

void RejectFile::AppendEntries(const RecordSource& source, const SqlTable& table,
                               const std::vector<size_t>& key, std::string& out) {
  const std::vector<Cell>& cells = source.cells();
  const std::vector<ExportColumn>& columns = source.columns();
  std::string line;
  for (size_t k = 0; k < cells.size(); ++k) {
    if (!cells[k].rejected) continue;
    line.clear();
    for (const size_t c : key) {
      std::string utf8;
      AppendCp437AsUtf8(cells[c].text, utf8);
      AppendCsvField(utf8, line);
      line.push_back(',');
    }
    AppendCsvField(table.columns[k], line);
    line.push_back(',');
    // The value the record holds, as a number.
    ExportColumn plain = columns[k];
    // Without its date rule the column is taken as a plain number, so the line shows the value
    // that was rejected.
    plain.date = DateRule{};
    Cell value;
    source.formatter().Value(plain, ValueStyle::kRaw, value);
    line += value.text + "\r\n";
    AppendFrame(line, out);
  }
}

bool RejectFile::Add(const SqlTable& table, int64_t record, std::string_view entries,
                     std::string& error) {
  std::string_view line;
  while (NextFrame(entries, line)) {
    ++count_;
    if (path_.empty()) continue;
    // Open also sets key_, so it must run before the test below.
    if (file_ == nullptr && !Open(table, error)) return false;
    line_.clear();
    if (key_.empty()) line_ += std::to_string(record) + ",";
    line_ += line;
    if (!Write(line_, error)) return false;
  }
  return true;
}

bool RejectFile::Finish(std::string& error) {
  std::error_code ec;
  if (file_ == nullptr) {
    // No rejects this time: an earlier list is not this export's.
    if (!path_.empty()) std::filesystem::remove(path_, ec);
    return true;
  }
  // fclose flushes buffered bytes, so a failed write may show only here. The stream is gone even
  // on failure, so file_ is cleared before Abandon could close it again.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed) {
    error = "cannot write " + path_;
    Abandon();
    return false;
  }
  std::filesystem::rename(temporary_, path_, ec);
  if (ec) {
    error = "cannot put " + path_ + " in place: " + ec.message();
    Abandon();
    return false;
  }
  temporary_.clear();
  return true;
}

void RejectFile::Abandon() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (temporary_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(temporary_, ec);
  temporary_.clear();
}

}  // namespace hv::output
