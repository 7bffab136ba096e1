// hvtool load: the input is read a line at a time, each line checked, turned
// into a record and handed to the engine's bulk load, so memory stays flat
// however long the input. Nothing reaches the file before the load's end: a
// bad line or a refused record leaves it as it was, and a file the load
// created is removed again.
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <vector>

#include "engine/bulk_load.h"
#include "platform/replacement_file.h"

#include "apps/hvtool/data/data_commands.h"
#include "apps/hvtool/data/definition.h"
#include "apps/hvtool/data/record_text.h"
#include "apps/hvtool/progress_bar.h"
#include "apps/hvtool/stopping.h"
#include "platform/record_codes.h"

namespace hv::tool {
namespace {

// Takes one record and its line number; false (with the reason in error)
// ends the reading.
using RecordSink = std::function<bool(int line, const std::string& bytes, std::string& error)>;

// The highest field lying wholly inside records of the given length; -1
// when not even field 0 does.
int16_t FieldsInside(ToolRun& t, size_t recordLength) {
  const FileDef& f = t.run.model.fileDefs.at(kToolSlot);
  int16_t last = -1;
  for (int16_t k = 0; k <= f.lastField; ++k) {
    const FieldDef& field = t.run.model.fieldDefs.at(kToolSlot, k);
    const int end = field.position - 1 + field.length;  // past the field's last byte
    if (static_cast<size_t>(end) > recordLength) break;
    last = k;
  }
  return last;
}

bool ReadRecords(ToolRun& t, std::istream& input, const std::string& format, size_t recordLength,
                 const RecordSink& take, std::string& error) {
  std::vector<ColumnPlan> plan;
  const bool tsv = format == "tsv";
  if (tsv) {
    const int16_t last = FieldsInside(t, recordLength);
    if (last < 0) {
      error = "records of " + std::to_string(recordLength) + " bytes hold no field";
      return false;
    }
    if (!PlanColumns(t, last, plan, error)) return false;
  }
  std::string line, bytes;
  int number = 0;
  bool header = tsv;
  while (std::getline(input, line)) {
    ++number;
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
    if (line.empty()) continue;
    bytes.clear();
    bool ok =
        tsv ? TsvToRecord(t, plan, line, recordLength, bytes, why) : HexToBytes(line, bytes, why);
    if (ok && !tsv && bytes.size() != recordLength) {
      why = std::to_string(bytes.size()) + " bytes where the records have " +
            std::to_string(recordLength);
      ok = false;
    }
    if (!ok) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    if (!take(number, bytes, error)) return false;
  }
  // A read that failed (a directory given as the input, an I/O error) is not
  // the input's end.
  if (input.bad()) {
    error = number == 0 ? std::string("cannot be read (a directory, or a read error)")
                        : "cannot be read after line " + std::to_string(number);
    return false;
  }
  if (header) {
    error = "line 1: the header line is missing";
    return false;
  }
  return true;
}

std::string Refusal(int line, int16_t status) {
  return "line " + std::to_string(line) + ": the record cannot be inserted (status " +
         std::to_string(status) +
         (status == status::kDuplicateKey ? ": its key is there already" : "") + ")";
}

// A new data file made under a temporary name beside `file` (fresh.path()),
// to be put in place once every record is in; false, with the reason, when
// it cannot be made.
bool CreateBeside(ToolRun& t, const std::string& file, size_t length, ReplacementFile& fresh,
                  std::string& error) {
  if (const int failed = fresh.Create(file); failed != 0) {
    error = file + " cannot be created (error " + std::to_string(failed) + ")";
    return false;
  }
  const int16_t status =
      CreateFile(t, fresh.path(), CreateStructure(t, static_cast<int16_t>(length)), false);
  if (status != status::kOk)
    error = file + " cannot be created (status " + std::to_string(status) + ")";
  return status == status::kOk;
}

// The record length of an existing file, which a length given must match.
bool ExistingRecordLength(ToolRun& t, const std::string& file, int recordLength, size_t& length,
                          std::string& error) {
  int16_t status = OpenFile(t, file, 0, 1);
  std::string stat;
  if (status == status::kOk) status = StatFile(t, stat);
  CloseFile(t);
  if (status != status::kOk) {
    error = file + " cannot be opened (status " + std::to_string(status) + ")";
    return false;
  }
  const size_t fileLength =
      static_cast<unsigned char>(stat[0]) | static_cast<unsigned char>(stat[1]) << 8;
  if (recordLength > 0 && fileLength != length) {
    error = file + " has records of " + std::to_string(fileLength) + " bytes, not " +
            std::to_string(length);
    return false;
  }
  length = fileLength;
  return true;
}

// The size of a seekable input; -1 for a pipe.
std::streamoff InputSize(std::istream& input) {
  const std::streamoff at = input.tellg();
  if (at < 0) return std::streamoff{-1};
  input.seekg(0, std::ios::end);
  const std::streamoff end = input.tellg();
  input.seekg(at);
  return end;
}

// Hands the records read to the bulk load, counting them, and shows the
// bar on a terminal: the records in all estimated from the part of a
// seekable input read so far (none for a pipe). A file that takes no
// records (readOnly) refuses the first one.
class Loader {
 public:
  Loader(std::istream& input, bool showProgress, bool readOnly, engine::BulkLoad& load)
      : input_(input),
        showProgress_(showProgress),
        readOnly_(readOnly),
        load_(load),
        bar_(showProgress, "loading"),
        size_(InputSize(input)) {}

  bool Take(int line, const std::string& bytes, std::string& why) {
    if ((stoppedBy_ = StopSignalAt(line)) != 0) return false;
    const int16_t st =
        readOnly_ ? status::kAccessDenied : load_.Add(bytes.data(), bytes.size(), line);
    if (st != status::kOk) why = Refusal(line, st);
    loaded_ += st == status::kOk;
    if (showProgress_ && (loaded_ & 1023) == 0) ShowProgress();
    return st == status::kOk;
  }

  void Done() { bar_.Clear(); }
  uint64_t loaded() const { return loaded_; }
  int stoppedBy() const { return stoppedBy_; }

 private:
  void ShowProgress() {
    const std::streamoff at = size_ > 0 ? std::streamoff(input_.tellg()) : std::streamoff{-1};
    const auto all =
        at > 0 ? static_cast<int64_t>(static_cast<double>(loaded_) * static_cast<double>(size_) /
                                      static_cast<double>(at))
               : 0;
    bar_.Show(static_cast<int64_t>(loaded_), all);
  }

  std::istream& input_;
  const bool showProgress_;
  const bool readOnly_;
  engine::BulkLoad& load_;
  ProgressBar bar_;
  const std::streamoff size_;
  uint64_t loaded_ = 0;
  int stoppedBy_ = 0;
};

// The end of a load that read every line: the records committed.
int16_t FinishLoad(engine::BulkLoad& load, std::string& error) {
  const int16_t status = load.Finish();
  if (status == status::kDuplicateKey)
    error = Refusal(static_cast<int>(load.refusedTag()), status);
  else if (status != status::kOk)
    error = "the inserts cannot be committed (status " + std::to_string(status) + ")";
  return status;
}

// The new file, loaded under its temporary name, put in place.
int16_t PutInPlace(ReplacementFile& fresh, const std::string& file, std::string& error) {
  if (const int failed = fresh.Commit(false); failed != 0) {
    error = file + " cannot be put in place (error " + std::to_string(failed) + ")";
    return status::kCreateIoError;
  }
  return status::kOk;
}

}  // namespace

int RunLoad(const std::string& dict, const std::string& name, const std::string& file,
            const std::string& format, int recordLength, std::istream& input,
            const std::string& inputName, std::ostream& out, std::ostream& err,
            const std::string& passthru, bool showProgress) {
  ToolRun t;
  std::string error;
  auto fail = [&](const std::string& why) {
    err << "hvtool: load: " << why << "\n";
    return 1;
  };
  if (!UsablePath(file, error) || !ReadDefinition(t, dict, name, error, passthru))
    return fail(error);
  const FileDef& def = t.run.model.fileDefs.at(kToolSlot);
  size_t length = static_cast<size_t>(recordLength > 0 ? recordLength : def.definedRecLen);
  const bool existed = t.files.Exists(file);
  if (existed && !ExistingRecordLength(t, file, recordLength, length, error)) return fail(error);
  // A new file is made and loaded under a temporary name beside it, and put
  // in place only when every record is in.
  ReplacementFile fresh;
  if (!existed && !CreateBeside(t, file, length, fresh, error)) return fail(error);
  const std::string target = existed ? file : fresh.path();
  auto load = std::make_unique<engine::BulkLoad>();
  auto removeCreated = [&] {
    load.reset();  // its transaction undone first
    fresh.Discard();
  };
  int16_t status = load->Begin(target);
  // A file the record manager opens that is not one of the engine's own (a
  // genuine file) takes no records.
  const bool readOnly = existed && status == status::kNotDataFile;
  if (status != status::kOk && !readOnly) {
    removeCreated();
    return fail(file + " cannot be opened (status " + std::to_string(status) + ")");
  }
  Loader loader(input, showProgress, readOnly, *load);
  const bool read = ReadRecords(
      t, input, format, length,
      [&](int line, const std::string& bytes, std::string& why) {
        return loader.Take(line, bytes, why);
      },
      error);
  loader.Done();
  if (read) status = readOnly ? status::kOk : FinishLoad(*load, error);  // readOnly: no record came
  if (read && status == status::kOk && !existed) {
    load.reset();
    status = PutInPlace(fresh, file, error);
  }
  if (!read || status != status::kOk) {
    removeCreated();
    if (loader.stoppedBy() != 0) {
      err << StoppedLine("load", loader.stoppedBy(), {}, {file}) << "\n";
      return StoppedExitStatus(loader.stoppedBy());
    }
    return fail(inputName + ": " + error);
  }
  out << "loaded " << loader.loaded() << " records into " << file << "\n";
  return 0;
}

}  // namespace hv::tool
