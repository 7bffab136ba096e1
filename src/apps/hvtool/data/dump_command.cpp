// hvtool dump: a data file's statistics and its records in the order of one
// key, read-only.
#include <algorithm>
#include <ostream>

#include <algorithm>
#include "apps/hvtool/data/data_commands.h"
#include "apps/hvtool/data/definition.h"
#include "apps/hvtool/data/record_text.h"
#include "apps/hvtool/export/export_walk.h"
#include "apps/hvtool/export/output_names.h"
#include "genuine/genuine_file.h"
#include "output/field_values.h"
#include "platform/ascii.h"
#include "platform/little_endian.h"
#include "platform/record_codes.h"
#include "records/field_decoding.h"

namespace hv::tool {
namespace {

// The number of width bytes at `at`; bytes past the end count as 0.
uint32_t LE(const std::string& bytes, size_t at, size_t width) {
  const size_t held = at < bytes.size() ? std::min(width, bytes.size() - at) : 0;
  return static_cast<uint32_t>(ReadLE(bytes.data() + at, held));
}

std::string Hex16(uint32_t v) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) text.push_back(kDigits[(v >> shift) & 15]);
  return text;
}

void ShowStat(const std::string& file, const std::string& stat, std::ostream& out) {
  out << "file " << file << "\n";
  out << "record length " << LE(stat, 0, 2) << ", page size " << LE(stat, 2, 2) << ", "
      << LE(stat, 4, 2) << " keys, " << LE(stat, 6, 4) << " records, file flags "
      << Hex16(LE(stat, 10, 2)) << "\n";
  int key = 0, segment = 0;
  for (size_t at = 16; at + 16 <= stat.size(); at += 16) {
    const uint32_t flags = LE(stat, at + 4, 2);
    out << "key " << key << " segment " << segment << ": position " << LE(stat, at, 2)
        << ", length " << LE(stat, at + 2, 2) << ", flags " << Hex16(flags) << ", type "
        << LE(stat, at + 10, 1) << ", null " << LE(stat, at + 11, 1) << ", " << LE(stat, at + 6, 4)
        << " unique values\n";
    if (flags & 0x10) {
      ++segment;
    } else {
      ++key;
      segment = 0;
    }
  }
}

// A text value in quotes: code page 437 letters as UTF-8, control codes,
// quotes and backslashes escaped.
std::string Quoted(std::string_view text) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string plain;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      plain.push_back('\\');
      plain.push_back(c);
    } else if (c == '\r') {
      plain += "\\r";
    } else if (c == '\n') {
      plain += "\\n";
    } else if (c == '\t') {
      plain += "\\t";
    } else if (b < 32 || b == 127) {
      plain += "\\x";
      plain.push_back(kDigits[b >> 4]);
      plain.push_back(kDigits[b & 15]);
    } else {
      AppendCp437AsUtf8(std::string_view(&c, 1), plain);
    }
  }
  return "\"" + plain + "\"";
}

// The record in the slot's buffer decoded and shown field by field: the
// plain value, and a number's text by its picture where that differs.
void ShowDecoded(ToolRun& t, const std::vector<ExportColumn>& columns, uint16_t length,
                 int64_t number, std::ostream& out) {
  t.run.model.fileDefs.at(kToolSlot).recLen = static_cast<int16_t>(length);
  // The values as the run's tables hold them after the record's decode
  // (a field past a short record keeps the previous record's value).
  UnpackRecord(t.run, kToolSlot);
  RecordFormatter values;
  values.Compile(t.run.model, kToolSlot, '\t', false);
  size_t width = 0;
  for (const ExportColumn& c : columns) width = std::max(width, c.name.size());
  out << "record " << number << ":\n";
  Cell raw, formatted;
  for (const ExportColumn& c : columns) {
    values.Value(c, ValueStyle::kRaw, raw);
    out << "  " << c.name << std::string(width - c.name.size(), ' ') << "  ";
    if (!c.numeric) {
      out << Quoted(raw.text) << "\n";
      continue;
    }
    values.Value(c, ValueStyle::kFormatted, formatted);
    out << (raw.null ? "not a number" : raw.text);
    const std::string_view shownText = TrimBlanks(formatted.text);
    if (shownText != raw.text) out << "  (" << shownText << ")";
    out << "\n";
  }
}

// The columns of the definition the records are decoded by (none without
// a dictionary).
bool DecodingColumns(ToolRun& t, const std::string& file, const DumpDecoding& decoding,
                     std::vector<ExportColumn>& columns, std::string& error) {
  if (decoding.dictionary.empty()) return true;
  const std::string name = decoding.definition.empty() ? AsciiUpper(DataFileBase(file))
                                                       : AsciiUpper(decoding.definition);
  return ReadDefinition(t, decoding.dictionary, name, error, decoding.passthru) &&
         ExportColumns(t.run.model, kToolSlot, columns, error, false);
}

constexpr size_t kDumpBuffer = 65535;

// Opens the file and reads its statistics; false, with what went wrong
// said, when it cannot be read.
bool OpenForDump(ToolRun& t, const std::string& file, std::string& stat, std::ostream& err) {
  int16_t status = OpenFile(t, file, op::kOpenReadOnly, kDumpBuffer);
  if (status == status::kOk) status = StatFile(t, stat);
  if (status == status::kOk) return true;
  err << "hvtool: dump: " << file << " cannot be read (" << StatusText(status) << ")\n";
  // A genuine record-manager file says why it is refused.
  std::string why;
  if (genuine::DescribeGenuineFile(file, why) != 0 && why != "not a genuine record-manager file")
    err << "hvtool: dump: " << why << "\n";
  CloseFile(t);
  return false;
}

// The records in the order of the key, decoded by the columns when there
// are any, up to the limit; the status the walk ended with.
int16_t ShowRecords(ToolRun& t, const std::vector<ExportColumn>& columns, int keyNumber, bool hex,
                    const DumpDecoding& decoding, std::ostream& out) {
  const bool decoded = !decoding.dictionary.empty();
  const std::string& buffer = t.run.model.recordBuffers.at(kToolSlot);
  const auto key = static_cast<int16_t>(keyNumber);
  int64_t shown = 0;
  for (int16_t operation = op::kGetFirst;; operation = op::kGetNext) {
    if (decoding.limit > 0 && shown >= decoding.limit) return status::kEndOfFile;
    uint16_t length = kDumpBuffer;
    const int16_t status = Call(t, operation, length, key);
    if (status != status::kOk) return status;
    ++shown;
    if (decoded) {
      ShowDecoded(t, columns, length, shown, out);
      continue;
    }
    const std::string record = buffer.substr(0, length);
    out << (hex ? BytesToHex(record) : BytesToPrintable(record)) << "\n";
  }
}

}  // namespace

int RunDump(const std::string& file, int keyNumber, bool hex, std::ostream& out, std::ostream& err,
            const DumpDecoding& decoding) {
  ToolRun t;
  std::string error;
  std::vector<ExportColumn> columns;
  if (!UsablePath(file, error) || !DecodingColumns(t, file, decoding, columns, error)) {
    err << "hvtool: dump: " << error << "\n";
    return 1;
  }
  if (const std::string fault = DataFileFault(t.files, file); !fault.empty()) {
    err << "hvtool: dump: " << file << " " << fault << "\n";
    return 1;
  }
  std::string stat;
  if (!OpenForDump(t, file, stat, err)) return 1;
  ShowStat(file, stat, out);
  std::string genuine;
  if (genuine::DescribeGenuineFile(file, genuine) == 0) out << genuine << "\n";
  out << "records by key " << keyNumber << ":\n";
  const int16_t status = ShowRecords(t, columns, keyNumber, hex, decoding, out);
  CloseFile(t);
  if (status != status::kEndOfFile) {
    err << "hvtool: dump: reading " << file << " by key " << keyNumber << " failed (status "
        << status << ")\n";
    return 1;
  }
  return 0;
}

}  // namespace hv::tool
