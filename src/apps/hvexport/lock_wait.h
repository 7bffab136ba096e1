// The export's side of a wait for a data file that another program holds
// locked: the wait is shown, bounded and can be cut short.
//
// While an operation of the record manager waits, row 23 of the screen says
// "Waiting for DATA/HVDETAIL.DAT: another program holds it locked (3 of at
// most 30 s, Esc stops)" and a headless run writes one line when the wait
// starts and one when it ends. The wait is given up after the bound
// (HV_LOCK_WAIT seconds, 30 when unset or not a number), at Esc or Ctrl-C,
// and when a signal asks the run to stop; the operation then gives status
// 85 and fails as any record-manager failure does (an open: error 250; a
// walk: message 121 and error 251).
#pragma once

#include <string>

#include "apps/hvexport/run.h"
#include "platform/record_manager.h"

namespace hv {

inline constexpr int kDefaultLockWaitSeconds = 30;

// The bound in seconds from the text of HV_LOCK_WAIT.
int LockWaitSeconds(const std::string& setting);

class ExportLockWait : public LockWaitWatcher {
 public:
  ExportLockWait(Run& run, int boundSeconds) : run_(run), boundMs_(boundSeconds * 1000) {}
  bool KeepWaiting(const std::string& path, int waitedMs) override;
  void WaitEnded(const std::string& path, int waitedMs, int16_t status) override;

 private:
  void Show(const std::string& path, int waitedMs);
  Run& run_;
  int boundMs_;
  bool shown_ = false;
  int shownSeconds_ = -1;
};

// Watches the record manager's lock waits for the scope.
class WatchedLockWaits {
 public:
  WatchedLockWaits(Run& run, int boundSeconds) : run_(run), watch_(run, boundSeconds) {
    run_.env.os.records.WatchLockWaits(&watch_);
    run_.lockWaits = &watch_;
  }
  ~WatchedLockWaits() {
    run_.lockWaits = nullptr;
    run_.env.os.records.WatchLockWaits(nullptr);
  }
  WatchedLockWaits(const WatchedLockWaits&) = delete;
  WatchedLockWaits& operator=(const WatchedLockWaits&) = delete;

 private:
  Run& run_;
  ExportLockWait watch_;
};

}  // namespace hv
