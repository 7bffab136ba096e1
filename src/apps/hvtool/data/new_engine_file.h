// A new data file of the engine's own format filled by one bulk load, for
// convert and salvage: created under the name it is given (a temporary
// one), removed again unless Finish() succeeds, which checks that the file
// holds exactly the records loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/bulk_load.h"
#include "engine/record_engine.h"

namespace hv::tool {

class NewEngineFile {
 public:
  explicit NewEngineFile(std::string path);
  ~NewEngineFile();
  NewEngineFile(const NewEngineFile&) = delete;
  NewEngineFile& operator=(const NewEngineFile&) = delete;

  // Creates the file from a create structure and begins the load; replace:
  // a file at the path (a temporary file made for it) is replaced.
  int16_t Create(const std::string& structure, bool replace = false);
  // Records set apart by the load instead of refused (see BulkLoad).
  void SetApartRepeats(engine::BulkLoad::SetApart apart);
  int16_t Insert(const std::string& record, int64_t tag);
  // Records added so far (after Finish(), those in the file).
  int64_t added() const;
  // Puts the records in and checks, through the engine, that the file
  // holds every one loaded (and not set apart); the file then stays. 5 when
  // a key refused a record (see BulkLoad::refusedTag), 2 when the count
  // differs.
  int16_t Finish();

 private:
  int16_t Call(int16_t op, char* data, size_t length, int16_t keyNumber,
               std::string* key = nullptr);

  engine::RecordEngine engine_;
  std::unique_ptr<engine::BulkLoad> load_;
  std::string path_;
  std::string name_;
  std::string block_ = std::string(128, '\0');
  std::string key_ = std::string(255, ' ');
  bool created_ = false;
  uint64_t loaded_ = 0;  // records in the file once Finish() has loaded them
};

}  // namespace hv::tool
