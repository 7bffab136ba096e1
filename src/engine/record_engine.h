// The record engine: the record manager that serves the suite's data files.
//
// One call (operation, position block, data buffer, key buffer, key number)
// reaches every operation. The engine keeps a table of open files; a
// position block names one entry of it (with a check against stale and
// foreign blocks) and the entry's EngineFile keeps the current position.
// Files are the engine's own SQLite databases; other files go to the
// optional opener. Besides the record manager's operations the engine takes
// 19 begin transaction, 20 end transaction and 21 abort transaction: inserts
// between 19 and 20 are committed together (the way to load many records
// quickly), and 21 or the engine's end without 20 undoes them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_file.h"
#include "engine/lock_waits.h"
#include "platform/file_system.h"
#include "platform/record_manager.h"

namespace hv::engine {

struct EngineOptions {
  // How long an operation waits for a file another program holds locked
  // before it gives status 85, unless a lock-wait watcher decides.
  int busyTimeoutMs = 5000;
  // Tried for files that are not the engine's own; without it they give 30.
  FileOpener opener;
  // Turns the names in key buffers into host paths (a relative name is
  // taken from its current directory); without it names are used as
  // written, from the process's current directory.
  FileSystem* files = nullptr;
  // Threads a long walk of one of the engine's own files reads with: 0 none
  // (every run is read when it is needed), 1 one that reads the next run
  // while the run before is handed out, 2 or more that many, each reading
  // parts of the rest of a walk by key 0 on its own connection where the
  // file alone holds the state read (else one, as for 1).
  int readThreads = 1;
};

class SqliteBackend;

class RecordEngine : public RecordManager {
 public:
  explicit RecordEngine(EngineOptions options = {});
  ~RecordEngine() override;
  RecordEngine(const RecordEngine&) = delete;
  RecordEngine& operator=(const RecordEngine&) = delete;

  int16_t Call(int16_t op, std::string& positionBlock, char* data, uint16_t& dataLength,
               std::string& key, int16_t keyNumber) override;
  // The get, and the address its open file keeps of the record it made
  // current: no second call and no bytes of the record written over.
  int16_t GetWithPosition(int16_t op, std::string& positionBlock, char* data, uint16_t& dataLength,
                          std::string& key, int16_t keyNumber, uint32_t& position) override;
  // Get-next runs straight from the open file, without a call each.
  void GetRun(int16_t op, std::string& positionBlock, std::string& data, uint16_t dataLength,
              std::string& key, int16_t keyNumber, RecordRunOut& run) override;
  void WatchLockWaits(LockWaitWatcher* watcher) override { waits_.watcher = watcher; }

 private:
  int16_t Dispatch(int16_t op, std::string& positionBlock, char* data, uint16_t& dataLength,
                   std::string& key, int16_t keyNumber);
  struct Slot {
    std::unique_ptr<EngineFile> file;
    uint32_t generation = 0;
  };
  int16_t Open(std::string& positionBlock, std::string& key, int16_t mode);
  int16_t Close(std::string& positionBlock);
  // The open file a position block names; null when it names none (the
  // block of no open, of a closed one or of another engine: status 3).
  EngineFile* FileOf(const std::string& positionBlock);
  // The host path of the file named in a key buffer; empty for no name.
  std::string HostNameOf(const std::string& key) const;

  EngineOptions options_;
  LockWaits waits_;
  uint32_t tag_;
  std::vector<Slot> slots_;
  std::unique_ptr<SqliteBackend> sqlite_;
};

}  // namespace hv::engine
