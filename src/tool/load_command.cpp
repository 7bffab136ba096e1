// hvtool load: every input line is checked and turned into a record before
// the data file is touched; the inserts then run in one transaction, and a
// file the load created is removed again when an insert fails.
#include <filesystem>
#include <istream>
#include <ostream>
#include <vector>

#include "platform/record_codes.h"
#include "tool/data_commands.h"
#include "tool/definition.h"
#include "tool/record_text.h"

namespace hv::tool {
namespace {

// The line number counts from 1 and includes the header and blank lines, so that a failed insert
// can still name the place in the input.
struct InputRecord {
  int line = 0;
  std::string bytes;
};

// The highest field lying wholly inside records of the given length; -1
// when not even field 0 does.
int16_t FieldsInside(ToolRun& t, size_t recordLength) {
  const FileDef& f = t.run.model.fileDefs.at(kToolSlot);
  int16_t last = -1;
  for (int16_t k = 0; k <= f.lastField; ++k) {
    const FieldDef& field = t.run.model.fieldDefs.at(kToolSlot, k);
    // Positions count from 1: a field at position 5 with length 4 ends with byte 8, so it fits
    // records of 8 bytes but not of 7. The search stops at the first field that does not fit, even
    // if a later one would.
    if (static_cast<size_t>(field.position - 1 + field.length) > recordLength) break;
    last = k;
  }
  return last;
}

// Stops at the first bad line with its number in error. The records gathered up to then stay in
// the vector, so the caller must not use them after a false return.
bool ReadRecords(ToolRun& t, std::istream& input, const std::string& format, size_t recordLength,
                 std::vector<InputRecord>& records, std::string& error) {
  std::vector<ColumnPlan> plan;
  const bool tsv = format == "tsv";
  if (tsv) {
    // An existing file's records may be shorter than the definition, so the columns are planned
    // only over the fields those records can hold.
    const int16_t last = FieldsInside(t, recordLength);
    if (last < 0) {
      error = "records of " + std::to_string(recordLength) + " bytes hold no field";
      return false;
    }
    if (!PlanColumns(t, last, plan, error)) return false;
  }
  std::string line;
  int number = 0;
  // Only tsv input has a header. The flag stays set until a line has been read, which is how empty
  // input is recognised after the loop.
  bool header = tsv;
  while (std::getline(input, line)) {
    ++number;
    // getline takes off the LF only; the CR of a CR LF line would otherwise become part of the
    // last value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string why;
    if (header) {
      header = false;
      if (!CheckHeader(t, plan, line, why)) {
        error = "line 1: " + why;
        return false;
      }
      continue;
    }
    // Blank lines are skipped but still counted. A blank first line of tsv input does not get
    // here, as it is checked as the header.
    if (line.empty()) continue;
    InputRecord r{number, {}};
    bool ok = tsv ? TsvToRecord(t, plan, line, recordLength, r.bytes, why)
                  : HexToBytes(line, r.bytes, why);
    // A tsv record is built to recordLength, while a hex line is as long as its digits make it and
    // has to be compared.
    if (ok && !tsv && r.bytes.size() != recordLength) {
      why = std::to_string(r.bytes.size()) + " bytes where the records have " +
            std::to_string(recordLength);
      ok = false;
    }
    if (!ok) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    records.push_back(std::move(r));
  }
  if (header) {
    error = "line 1: the header line is missing";
    return false;
  }
  return true;
}

// Inserts every record in one transaction; on a failure nothing stays.
bool Insert(ToolRun& t, const std::vector<InputRecord>& records, std::string& error) {
  uint16_t none = 0;
  int16_t status = Call(t, op::kBegin, none, 0);
  if (status != status::kOk) {
    error = "the record manager cannot begin a transaction (status " + std::to_string(status) + ")";
    return false;
  }
  std::string& buffer = t.run.model.recordBuffers.at(kToolSlot);
  for (const InputRecord& r : records) {
    // The call takes the record from the slot's buffer, so the bytes and their length must both be
    // in place before it.
    buffer = r.bytes;
    uint16_t length = static_cast<uint16_t>(r.bytes.size());
    status = Call(t, op::kInsert, length, 0);
    if (status != status::kOk) {
      // The abort undoes the inserts made before this one. Its own result is not stored, so status
      // still holds the insert's for the message.
      Call(t, op::kAbort, none, 0);
      error = "line " + std::to_string(r.line) + ": the record cannot be inserted (status " +
              std::to_string(status) +
              (status == status::kDuplicateKey ? ": its key is there already" : "") + ")";
      return false;
    }
  }
  status = Call(t, op::kEnd, none, 0);
  if (status != status::kOk) {
    error = "the inserts cannot be committed (status " + std::to_string(status) + ")";
    return false;
  }
  return true;
}

}  // namespace

int RunLoad(const std::string& dict, const std::string& name, const std::string& file,
            const std::string& format, int recordLength, std::istream& input,
            const std::string& inputName, std::ostream& out, std::ostream& err,
            const std::string& passthru) {
  ToolRun t;
  std::string error;
  auto fail = [&](const std::string& why) {
    err << "hvtool: load: " << why << "\n";
    return 1;
  };
  if (!UsablePath(file, error) || !ReadDefinition(t, dict, name, error, passthru))
    return fail(error);
  const FileDef& def = t.run.model.fileDefs.at(kToolSlot);
  // A recordLength of 0 or less means the definition's length; an existing file's own length
  // replaces that below.
  size_t length = static_cast<size_t>(recordLength > 0 ? recordLength : def.definedRecLen);
  const bool existed = t.files.Exists(file);
  if (existed) {
    // This first open only reads the statistics. The file is closed again before the input is
    // checked and is reopened for the inserts.
    int16_t status = OpenFile(t, file, 0, 1);
    std::string stat;
    if (status == status::kOk) status = StatFile(t, stat);
    CloseFile(t);
    if (status != status::kOk)
      return fail(file + " cannot be opened (status " + std::to_string(status) + ")");
    // The first two bytes of the statistics are the record length, low byte first: 0x40 0x01 is 64
    // + 256 = 320. The casts keep bytes above 127 from turning negative.
    const size_t fileLength =
        static_cast<unsigned char>(stat[0]) | static_cast<unsigned char>(stat[1]) << 8;
    // Only a length asked for explicitly can conflict with the file's; a differing definition
    // length gives way without a message.
    if (recordLength > 0 && fileLength != length)
      return fail(file + " has records of " + std::to_string(fileLength) + " bytes, not " +
                  std::to_string(length));
    length = fileLength;
  }
  std::vector<InputRecord> records;
  // This comes before CreateFile, so bad input leaves no new file behind.
  if (!ReadRecords(t, input, format, length, records, error)) return fail(inputName + ": " + error);

  if (!existed) {
    const int16_t status = CreateFile(t, file, CreateStructure(t, static_cast<int16_t>(length)));
    if (status != status::kOk)
      return fail(file + " cannot be created (status " + std::to_string(status) + ")");
  }
  int16_t status = OpenFile(t, file, 0, length);
  bool done = status == status::kOk && Insert(t, records, error);
  if (status != status::kOk)
    error = file + " cannot be opened (status " + std::to_string(status) + ")";
  // The file is closed before it may be removed below.
  if (status == status::kOk) CloseFile(t);
  if (!done) {
    // Only a file made by this run is removed. The error_code form does not throw, so the load's
    // own error is the one reported.
    if (!existed) {
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
    // An error from Insert speaks of an input line or the transaction and gets the input's name in
    // front; the open error already names the data file.
    return fail(status == status::kOk ? inputName + ": " + error : error);
  }
  out << "loaded " << records.size() << " records into " << file << "\n";
  return 0;
}

}  // namespace hv::tool
