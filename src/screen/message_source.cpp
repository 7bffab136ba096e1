/*
 * Carries message texts between three forms: the editable source, a list of MessageText, and the
 * bytes of the built file. ParseMessageSource followed by BuildMessageFile leads from source to
 * file, ReadMessageFile followed by FormatMessageSource leads back. The list in the middle is the
 * link, and the functions share no state. A failing call returns false with the error text set,
 * and whatever it has already put into its output stays there.
 */
#include "screen/message_source.h"

#include <algorithm>
#include <set>

#include "platform/little_endian.h"
#include "screen/message_file.h"

namespace hv {
namespace {

void PutInt16(std::string& bytes, size_t offset, int value) {
  WriteLE16(bytes.data() + offset, static_cast<uint16_t>(value));
}

int Int16At(const std::string& bytes, size_t offset) {
  return static_cast<int16_t>(ReadLE16(bytes.data() + offset));
}

bool StartsMessage(const std::string& line) { return line.rfind("@@ ", 0) == 0; }

// The message number of an "@@ N" line, or 0 when it is not one.
int MessageNumberOf(const std::string& line) {
  size_t i = 3;
  while (i < line.size() && line[i] == ' ') ++i;
  size_t end = line.size();
  while (end > i && line[end - 1] == ' ') --end;
  // Five digits at most keep n within 99999, so the sum cannot overflow; "00126" gives 126,
  // "000126" gives 0.
  if (i == end || end - i > 5) return 0;
  int n = 0;
  for (size_t k = i; k < end; ++k) {
    if (line[k] < '0' || line[k] > '9') return 0;
    n = n * 10 + (line[k] - '0');
  }
  return n <= 32767 ? n : 0;
}

// Returns the line without its trailing blanks; an all-blank line becomes empty.
std::string Trailing(const std::string& line) {
  size_t end = line.size();
  while (end > 0 && line[end - 1] == ' ') --end;
  return line.substr(0, end);
}

struct Entry {
  int record, number;
};

// The index entries up to the first whose record number is 0.
std::vector<Entry> ReadEntries(const std::string& bytes, int indexRecords) {
  std::vector<Entry> entries;
  for (int r = 0; r < indexRecords; ++r) {
    for (int k = 0; k < kIndexEntriesPerRecord; ++k) {
      // Two bytes precede the entries in each record: the first entry of the second record lies at
      // 85 + 2 = 87.
      const size_t at =
          static_cast<size_t>(r) * kMessageRecordLength + 2 + 4 * static_cast<size_t>(k);
      if (at + 4 > bytes.size() || Int16At(bytes, at) == 0) return entries;
      entries.push_back({Int16At(bytes, at), Int16At(bytes, at + 2)});
    }
  }
  return entries;
}

}  // namespace

bool ParseMessageSource(const std::string& source, std::vector<MessageText>& messages,
                        std::string& error) {
  messages.clear();
  std::set<int> seen;
  size_t pos = 0;
  int lineNo = 0;
  while (pos < source.size()) {
    size_t eol = source.find('\n', pos);
    if (eol == std::string::npos) eol = source.size();
    std::string line = source.substr(pos, eol - pos);
    pos = eol + 1;
    ++lineNo;
    // The carriage return goes before the length check, so that 80 bytes of text ending in CR LF
    // still pass.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = "line " + std::to_string(lineNo) + ": ";
    if (StartsMessage(line)) {
      const int n = MessageNumberOf(line);
      if (n == 0) {
        error = where + "\"@@ \" must be followed by a message number from 1 to 32767";
        return false;
      }
      if (!seen.insert(n).second) {
        error = where + "message " + std::to_string(n) + " is given twice";
        return false;
      }
      messages.push_back({static_cast<int16_t>(n), {}});
      continue;
    }
    if (messages.empty()) continue;  // preamble
    if (line.size() > static_cast<size_t>(kMessageLineLength)) {
      error = where + "longer than 80 bytes (" + std::to_string(line.size()) + ")";
      return false;
    }
    messages.back().lines.push_back(line);
  }
  return true;
}

bool BuildMessageFile(const std::vector<MessageText>& messages, std::string& bytes,
                      std::string& error) {
  const size_t entries = messages.size() + 1;  // and the end entry
  // The end entry can need a record of its own: 19 messages fill one index record, 20 need two.
  const size_t indexRecords = (entries + kIndexEntriesPerRecord - 1) / kIndexEntriesPerRecord;
  size_t total = indexRecords;
  for (const auto& m : messages) total += m.lines.size();
  // The end entry stores total + 1, which must fit a signed 16-bit value: 32766 records give
  // 32767, the largest possible.
  if (total >= 32767) {
    error = "too many lines for one message file (" + std::to_string(total) + " records)";
    return false;
  }
  bytes.assign(total * kMessageRecordLength, ' ');
  for (size_t r = 0; r < indexRecords; ++r) {
    // Bytes 1-2 hold N in record 1 and zero elsewhere; entries start zeroed.
    const size_t at = r * kMessageRecordLength;
    PutInt16(bytes, at, r == 0 ? static_cast<int>(indexRecords) : 0);
    // Unused entries must be zero, because two blanks would read as a nonzero record number and
    // ReadEntries would go on past the end entry.
    bytes.replace(at + 2, size_t{4} * kIndexEntriesPerRecord, size_t{4} * kIndexEntriesPerRecord,
                  '\0');
  }
  auto entryOffset = [](size_t k) {
    return (k / kIndexEntriesPerRecord) * kMessageRecordLength + 2 +
           (k % kIndexEntriesPerRecord) * 4;
  };
  int record = static_cast<int>(indexRecords) + 1;
  for (size_t k = 0; k < messages.size(); ++k) {
    PutInt16(bytes, entryOffset(k), record);
    PutInt16(bytes, entryOffset(k) + 2, messages[k].number);
    for (const std::string& line : messages[k].lines) {
      const size_t at = static_cast<size_t>(record - 1) * kMessageRecordLength + 5;
      // Overwrites as many blanks as the line has bytes, which keeps the records aligned and
      // leaves the padding; a line must not exceed 80 bytes here.
      bytes.replace(at, line.size(), line);
      ++record;
    }
  }
  PutInt16(bytes, entryOffset(messages.size()), record);
  return true;
}

bool ReadMessageFile(const std::string& bytes, std::vector<MessageText>& messages,
                     std::string& error) {
  messages.clear();
  const size_t records = (bytes.size() + kMessageRecordLength - 1) / kMessageRecordLength;
  const int n = bytes.size() >= 2 ? Int16At(bytes, 0) : 0;
  if (n <= 0 || static_cast<size_t>(n) > records) {
    error = "not a message file: its index size is " + std::to_string(n);
    return false;
  }
  const std::vector<Entry> entries = ReadEntries(bytes, n);
  // Entry k + 1 bounds message k, so the last entry gives no message of its own. Written as k + 1
  // < size() the test also holds for an empty list, where size() - 1 would wrap.
  for (size_t k = 0; k + 1 < entries.size(); ++k) {
    MessageText m{static_cast<int16_t>(entries[k].number), {}};
    for (int r = entries[k].record; r < entries[k + 1].record; ++r) {
      if (r < 1 || static_cast<size_t>(r) > records) {
        error = "message " + std::to_string(m.number) + ": record " + std::to_string(r) +
                " lies outside the file";
        return false;
      }
      // A last record cut short keeps blanks in the missing bytes.
      const size_t at = static_cast<size_t>(r - 1) * kMessageRecordLength + 5;
      // substr throws for a start past the end, hence the min when the last record stops before
      // its text.
      std::string line = bytes.substr(std::min(at, bytes.size()), kMessageLineLength);
      line.resize(kMessageLineLength, ' ');
      m.lines.push_back(line);
    }
    messages.push_back(std::move(m));
  }
  return true;
}

bool FormatMessageSource(const std::vector<MessageText>& messages, std::string& source,
                         std::string& error) {
  source.clear();
  for (const auto& m : messages) {
    source += "@@ " + std::to_string(m.number) + "\n";
    for (size_t i = 0; i < m.lines.size(); ++i) {
      const std::string line = Trailing(m.lines[i]);
      // The trimmed line is tested since that is what gets written: "@@" with nothing but blanks
      // after it becomes "@@" and passes.
      if (StartsMessage(line) || line.find_first_of("\r\n") != std::string::npos) {
        error = "message " + std::to_string(m.number) + " line " + std::to_string(i + 1) +
                " cannot be written as a source line";
        return false;
      }
      source += line + "\n";
    }
  }
  return true;
}

}  // namespace hv
