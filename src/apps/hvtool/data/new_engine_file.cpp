/*
 * Creates a data file through the record engine, fills it through a bulk load and reads its record
 * count back before letting it stay. Create() must succeed before SetApartRepeats(), Insert() or
 * Finish(), which need the load it begins; created_ decides whether the destructor removes the
 * file.
 */
#include "apps/hvtool/data/new_engine_file.h"

#include <unistd.h>

#include "platform/little_endian.h"
#include "platform/record_codes.h"

namespace hv::tool {

NewEngineFile::NewEngineFile(std::string path)
    : path_(std::move(path)), name_(path_ + " " + '\0') {}

NewEngineFile::~NewEngineFile() {
  load_.reset();
  if (created_) ::unlink(path_.c_str());
}

int16_t NewEngineFile::Create(const std::string& structure, bool replace) {
  std::string data = structure;
  const int16_t status =
      Call(op::kCreate, data.data(), data.size(), replace ? 0 : op::kCreateNew, &name_);
  // Set only by a successful create, so a file that made the create fail is left in place; if
  // Begin() fails afterwards, the new file is still removed.
  created_ = status == status::kOk;
  if (status != status::kOk) return status;
  load_ = std::make_unique<engine::BulkLoad>();
  return load_->Begin(path_);
}

void NewEngineFile::SetApartRepeats(engine::BulkLoad::SetApart apart) {
  load_->SetApartRepeats(std::move(apart));
}

int16_t NewEngineFile::Insert(const std::string& record, int64_t tag) {
  return load_->Add(record.data(), record.size(), tag);
}

int64_t NewEngineFile::added() const {
  return static_cast<int64_t>(load_ ? load_->added() : loaded_);
}

int16_t NewEngineFile::Finish() {
  int16_t st = load_->Finish();
  // The count is taken before the load goes, and the load goes before the engine opens the file.
  const uint64_t expected = loaded_ = load_->added();
  load_.reset();
  if (st != status::kOk) return st;
  std::string open(16, ' ');
  if ((st = Call(op::kOpen, open.data(), open.size(), 0, &name_)) != status::kOk) return st;
  std::string stat(16 + 16 * 256, '\0');
  st = Call(op::kStat, stat.data(), stat.size(), 0);
  // Closed before the status is looked at, so a failed stat does not skip the close.
  Call(op::kClose, nullptr, 0, 0);
  if (st != status::kOk) return st;
  if (ReadLE32(stat.data() + 6) != expected) return status::kIoError;
  created_ = false;
  return status::kOk;
}

int16_t NewEngineFile::Call(int16_t op, char* data, size_t length, int16_t keyNumber,
                            std::string* key) {
  uint16_t dataLength = static_cast<uint16_t>(length);
  char none = 0;
  return engine_.Call(op, block_, data != nullptr ? data : &none, dataLength,
                      key != nullptr ? *key : key_, keyNumber);
}

}  // namespace hv::tool
