/*
 * Reads message texts from a file of fixed-length records that begins with an index. Open loads
 * the index into memory, Find turns a message number into a half-open record range, and ReadLines
 * fetches that range from the file, which stays open. After Close, Find returns false and
 * ReadLines adds nothing.
 */
#include "screen/message_file.h"

#include "platform/little_endian.h"

namespace hv {
namespace {

int16_t Int16At(const std::string& bytes, size_t offset) {
  return static_cast<int16_t>(ReadLE16(bytes.data() + offset));
}

// Reads record n (from 1) whole; false when it lies outside the file.
bool ReadRecord(File& file, int64_t records, int64_t n, std::string& record) {
  if (n < 1 || n > records) return false;
  record.assign(kMessageRecordLength, ' ');
  if (!file.Seek(static_cast<uint64_t>((n - 1) * kMessageRecordLength))) return false;
  // A short last record keeps blanks in the missing bytes.
  const size_t got = file.Read(record.data(), record.size());
  return got > 0;
}

}  // namespace

bool MessageFile::Open(FileSystem& files, const std::string& path) {
  Close();
  int error = 0;
  file_ = files.Open(path, FileMode::kRead, error);
  if (file_ == nullptr) return false;
  const int64_t size = file_->Size();
  // Rounds up, so a short last record counts too.
  records_ = size < 0 ? 0 : (size + kMessageRecordLength - 1) / kMessageRecordLength;
  std::string record;
  // The first value of record 1 is the number of index records; zero or less is refused.
  if (!ReadRecord(*file_, records_, 1, record) || Int16At(record, 0) <= 0) {
    Close();
    return false;
  }
  const int n = Int16At(record, 0);
  for (int r = 1; r <= n; ++r) {
    if (r > 1 && !ReadRecord(*file_, records_, r, record)) break;  // index cut short
    // Skips each record's first two bytes, so the 4-byte entries stay aligned across records as
    // Find requires.
    index_.append(record, 2, size_t{4} * kIndexEntriesPerRecord);
  }
  return true;
}

void MessageFile::Close() {
  file_.reset();
  index_.clear();
  records_ = 0;
}

bool MessageFile::Find(int16_t number, int& first, int& next) const {
  const auto u = static_cast<uint16_t>(number);
  char bytes[2];
  WriteLE16(bytes, u);
  const std::string_view index(index_);
  // The bytes may also match across slots, so the search resumes one byte further.
  for (size_t at = index.find(std::string_view(bytes, 2)); at != std::string_view::npos;
       at = index.find(std::string_view(bytes, 2), at + 1)) {
    // 0-based offset 2 within an entry is the message-number slot.
    if (at % 4 != 2) continue;
    first = Int16At(index_, at - 2);
    // A match at offset 6 takes first from offset 4 and next from offset 8, the following entry.
    // The last entry has none, so its range is empty.
    next = at + 4 <= index_.size() ? Int16At(index_, at + 2) : first;
    return true;
  }
  return false;
}

void MessageFile::ReadLines(int first, int next, std::vector<std::string>& lines) {
  if (file_ == nullptr) return;
  std::string record;
  for (int r = first; r < next; ++r) {
    if (!ReadRecord(*file_, records_, r, record)) continue;
    lines.push_back(record.substr(5, kMessageLineLength));
  }
}

}  // namespace hv
