#include "tool/convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "engine/file_layout.h"
#include "engine/record_engine.h"
#include "genuine/genuine_file.h"
#include "genuine/reader.h"
#include "platform/little_endian.h"
#include "platform/record_codes.h"

namespace hv::tool {
namespace {

// The engine's side of the conversion: one new file, written in one
// transaction, removed again unless Finish() succeeds.
class Target {
 public:
  explicit Target(std::string path) : path_(std::move(path)), name_(path_ + " " + '\0') {}
  ~Target() {
    if (transaction_) Call(op::kAbort, nullptr, 0, 0);
    if (open_) Call(op::kClose, nullptr, 0, 0);
    if (created_) ::unlink(path_.c_str());
  }

  int16_t Create(const std::string& structure) {
    std::string data = structure;
    const int16_t status = Call(op::kCreate, data.data(), data.size(), op::kCreateNew, &name_);
    created_ = status == status::kOk;
    if (status != status::kOk) return status;
    std::string open(16, ' ');
    int16_t st = Call(op::kOpen, open.data(), open.size(), 0, &name_);
    open_ = st == status::kOk;
    if (st == status::kOk && (st = Call(op::kBegin, nullptr, 0, 0)) == status::kOk)
      transaction_ = true;
    return st;
  }
  int16_t Insert(std::string& record) { return Call(op::kInsert, record.data(), record.size(), 0); }
  // Commits, checks the record count and closes; the file then stays.
  int16_t Finish(uint32_t expected) {
    transaction_ = false;
    if (int16_t st = Call(op::kEnd, nullptr, 0, 0)) return st;
    std::string stat(16 + 16 * 256, '\0');
    if (int16_t st = Call(op::kStat, stat.data(), stat.size(), 0)) return st;
    const uint32_t records = ReadLE32(stat.data() + 6);
    if (records != expected) return status::kIoError;
    open_ = false;
    if (int16_t st = Call(op::kClose, nullptr, 0, 0)) return st;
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
  std::string path_;
  std::string name_;
  std::string block_ = std::string(128, '\0');
  std::string key_ = std::string(255, ' ');
  bool created_ = false, open_ = false, transaction_ = false;
};

ConvertOutcome Fail(std::string message) {
  ConvertOutcome out;
  out.message = std::move(message);
  return out;
}

std::string Status(int16_t status) { return "status " + std::to_string(status); }

}  // namespace

ConvertOutcome ConvertGenuineFile(const std::string& source, const std::string& destination,
                                  bool replace) {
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
  if (destination.find_first_of(std::string(" \0", 2)) != std::string::npos)
    return Fail(destination + ": the engine's file names cannot hold blanks");
  struct stat info {};
  if (::stat(destination.c_str(), &info) == 0 && !replace)
    return Fail(destination + " exists (--replace replaces it)");

  const std::string tempPath = destination + ".convert" + std::to_string(::getpid());
  Target temp(tempPath);
  if (int16_t st = temp.Create(engine::CreateStructureOf(target)))
    return Fail(destination + ": cannot create the new file (" + Status(st) + ")");
  std::vector<uint32_t> addresses;
  addresses.reserve(layout.recordCount);
  if (reader.Scan([&](uint32_t address, const uint8_t*) { addresses.push_back(address); }) != 0)
    return Fail(source + ": " + reader.message());
  std::string record;
  for (uint32_t address : addresses) {
    if (reader.ReadWhole(address, record) != 0) return Fail(source + ": " + reader.message());
    if (int16_t st = temp.Insert(record))
      return Fail(destination + ": a record was refused (" + Status(st) + ")");
  }
  const auto count = static_cast<uint32_t>(addresses.size());
  if (int16_t st = temp.Finish(count))
    return Fail(destination + ": the new file could not be completed (" + Status(st) + ")");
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
