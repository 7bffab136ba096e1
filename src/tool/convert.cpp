/*
 * Copies the records of a genuine file into a new engine file and puts it at the destination only
 * when complete. ConvertGenuineFile checks the source's layout and the destination before it
 * creates anything, then scans the source and gives each record to a Target. Target owns the
 * temporary file: Create, the Inserts and Finish must come in that order, and its destructor
 * removes a created file unless Finish succeeded. After that the file is renamed over the
 * destination.
 */
#include "tool/convert.h"

#include <unistd.h>

#include <memory>

#include "engine/bulk_load.h"
#include "engine/file_layout.h"
#include "engine/record_engine.h"
#include "genuine/genuine_file.h"
#include "genuine/reader.h"
#include "platform/file_system.h"
#include "platform/little_endian.h"
#include "platform/record_codes.h"

namespace hv::tool {
namespace {

// The engine's side of the conversion: one new file, filled by one bulk
// load, removed again unless Finish() succeeds.
class Target {
 public:
  // The engine is given the name with a blank after it, so ConvertGenuineFile refuses destinations
  // that hold blanks. path_ is declared before name_ and so is ready here.
  explicit Target(std::string path) : path_(std::move(path)), name_(path_ + " " + '\0') {}
  ~Target() {
    // Ends the load before its file is unlinked.
    load_.reset();
    if (created_) ::unlink(path_.c_str());
  }

  int16_t Create(const std::string& structure) {
    std::string data = structure;
    const int16_t status = Call(op::kCreate, data.data(), data.size(), op::kCreateNew, &name_);
    // A refused create leaves the destructor nothing to remove; if Begin fails after a good
    // create, the new file is still removed.
    created_ = status == status::kOk;
    if (status != status::kOk) return status;
    load_ = std::make_unique<engine::BulkLoad>();
    return load_->Begin(path_);
  }
  int16_t Insert(const std::string& record) {
    return load_->Add(record.data(), record.size(), static_cast<int64_t>(load_->added()));
  }
  // Puts the records in, checks the record count and closes; the file then
  // stays.
  int16_t Finish(uint32_t expected) {
    int16_t st = load_->Finish();
    load_.reset();
    if (st != status::kOk) return st;
    std::string open(16, ' ');
    if ((st = Call(op::kOpen, open.data(), open.size(), 0, &name_)) != status::kOk) return st;
    // A 16-byte header and 256 entries of 16 bytes, 4112 in all; the record count is read at
    // offset 6.
    std::string stat(16 + 16 * 256, '\0');
    st = Call(op::kStat, stat.data(), stat.size(), 0);
    // Closes before looking at st, so a failed stat does not leave the file open. A wrong count
    // returns with created_ still true, and the file is removed.
    Call(op::kClose, nullptr, 0, 0);
    if (st != status::kOk) return st;
    if (ReadLE32(stat.data() + 6) != expected) return status::kIoError;
    created_ = false;
    return status::kOk;
  }

 private:
  int16_t Call(int16_t op, char* data, size_t length, int16_t keyNumber,
               std::string* key = nullptr) {
    uint16_t dataLength = static_cast<uint16_t>(length);
    char none = 0;
    return engine_.Call(op, block_, data != nullptr ? data : &none, dataLength,
                        key != nullptr ? *key : key_, keyNumber);
  }

  engine::RecordEngine engine_;
  std::unique_ptr<engine::BulkLoad> load_;
  std::string path_;
  std::string name_;
  std::string block_ = std::string(128, '\0');
  std::string key_ = std::string(255, ' ');
  bool created_ = false;
};

ConvertOutcome Fail(std::string message) {
  ConvertOutcome out;
  out.message = std::move(message);
  return out;
}

std::string Status(int16_t status) { return "status " + std::to_string(status); }

}  // namespace

ConvertOutcome ConvertGenuineFile(const std::string& source, const std::string& destination,
                                  bool replace,
                                  const std::function<void(int64_t, int64_t)>& progress) {
  genuine::Reader reader;
  if (reader.Open(source) != 0) return Fail(source + ": " + reader.message());
  const genuine::Layout& layout = reader.layout();
  const engine::FileLayout target = genuine::EngineLayoutOf(layout);
  for (size_t k = 0; k < target.keys.size(); ++k)
    if (!genuine::KeyUsable(target.keys[k]))
      return Fail(source + ": key " + std::to_string(k) +
                  " has a type the engine's files cannot order");
  if (layout.recordLength < engine::kMinRecordLength ||
      layout.recordLength > engine::kMaxRecordLength)
    return Fail(source + ": record length " + std::to_string(layout.recordLength) +
                " does not fit the engine's files");
  // The explicit length 2 brings the NUL into the search; without it the string would end after
  // the blank.
  if (destination.find_first_of(std::string(" \0", 2)) != std::string::npos)
    return Fail(destination + ": the engine's file names cannot hold blanks");
  const HostFileStatus info = StatusOfHostFile(destination);
  if (info.exists && info.directory)
    return Fail(destination + " is a directory: name the new data file itself");
  if (info.exists && !replace) return Fail(destination + " exists (--replace replaces it)");

  // Beside the destination, so that the rename stays in one directory; the process id keeps two
  // running conversions apart.
  const std::string tempPath = destination + ".convert" + std::to_string(::getpid());
  Target temp(tempPath);
  if (int16_t st = temp.Create(engine::CreateStructureOf(target)))
    return Fail(destination + ": cannot create the new file (" + Status(st) + ")");
  // Every record in physical order, read whole where the scan stands.
  std::string record, failed;
  int16_t refused = status::kOk;
  uint32_t count = 0;
  const int16_t scanned = reader.Scan([&](uint32_t address, const uint8_t*) {
    // The callback returns nothing that could stop the scan, so after the first failure it passes
    // over the remaining records and that failure is the one reported.
    if (!failed.empty() || refused != status::kOk) return;
    if (reader.ReadWhole(address, record) != 0) {
      failed = reader.message();
      return;
    }
    refused = temp.Insert(record);
    count += refused == status::kOk;
    // Reports at multiples of 1024: 2500 records give calls at 1024 and 2048.
    if (progress && (count & 1023) == 0) progress(count, layout.recordCount);
  });
  if (scanned != 0 || !failed.empty())
    return Fail(source + ": " + (failed.empty() ? reader.message() : failed));
  if (refused != status::kOk)
    return Fail(destination + ": a record was refused (" + Status(refused) + ")");
  // A duplicate key may come to light only here, so that status is worded as a refused record.
  if (int16_t st = temp.Finish(count))
    return Fail(destination +
                (st == status::kDuplicateKey ? ": a record was refused ("
                                             : ": the new file could not be completed (") +
                Status(st) + ")");
  if (::rename(tempPath.c_str(), destination.c_str()) != 0) {
    ::unlink(tempPath.c_str());
    return Fail(destination + ": cannot put the new file in place");
  }
  ConvertOutcome out;
  out.done = true;
  out.records = count;
  return out;
}

}  // namespace hv::tool
