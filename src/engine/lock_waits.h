// The waits of engine operations for files that another program holds
// locked.
//
// SQLite calls a connection's busy handler while a lock it needs is taken;
// the engine's handler pauses and tries again. Without a watcher an
// operation waits up to timeoutMs, silently, and then gives status 85. With
// one (RecordManager::WatchLockWaits), the watcher is told as the wait goes
// on, and it alone decides when to give up; after the operation it hears how
// the wait ended.
#pragma once

#include <string>

#include "platform/record_manager.h"

namespace hv::engine {

struct LockWaits {
  int timeoutMs = 5000;
  LockWaitWatcher* watcher = nullptr;
  // The operation under way: whether it waited, on which file, how long.
  bool waited = false;
  std::string path;
  int waitedMs = 0;

  void StartOperation() {
    waited = false;
    waitedMs = 0;
  }
  // After the operation: tells the watcher how a wait ended.
  void EndOperation(int16_t status) const {
    if (waited && watcher != nullptr) watcher->WaitEnded(path, waitedMs, status);
  }
};

// What a connection's busy handler is given: the engine's waits and the
// connection's file.
struct BusyWait {
  LockWaits* waits = nullptr;
  std::string path;
};

// The busy handler (sqlite3_busy_handler) for a BusyWait: nonzero to try
// again after a pause.
int OnBusy(void* busyWait, int count);

}  // namespace hv::engine
