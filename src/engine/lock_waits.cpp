#include "engine/lock_waits.h"

#include <sqlite3.h>

namespace hv::engine {

int OnBusy(void* busyWait, int count) {
  BusyWait& busy = *static_cast<BusyWait*>(busyWait);
  LockWaits& waits = *busy.waits;
  if (!waits.waited) {
    waits.waited = true;
    waits.path = busy.path;
  }
  if (waits.watcher != nullptr) {
    if (!waits.watcher->KeepWaiting(busy.path, waits.waitedMs)) return 0;
  } else if (waits.waitedMs >= waits.timeoutMs) {
    return 0;
  }
  // Short pauses first: most locks are held for a moment only.
  const int pause = count < 10 ? 10 : 100;
  sqlite3_sleep(pause);
  waits.waitedMs += pause;
  return 1;
}

}  // namespace hv::engine
