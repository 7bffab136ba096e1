/*
 * Parses the lock-wait setting and shows one wait at a time. KeepWaiting, called again and again
 * while a wait lasts, announces it on the first call, refreshes the row and decides whether to go
 * on. WaitEnded clears the row and resets shown_, so that the next KeepWaiting begins a new wait.
 */
#include "apps/hvexport/lock_wait.h"

#include <cstdio>

#include "environment/codes.h"
#include "platform/record_codes.h"
#include "screen/primitives.h"
#include "screen/print_marked.h"

namespace hv {

namespace {
constexpr int16_t kRow = 23;
}  // namespace

int LockWaitSeconds(const std::string& setting) {
  // Six digits at most: 999999 s is 999999000 ms, which still fits the int of boundMs_, while
  // seven digits could overflow it.
  if (setting.empty() || setting.size() > 6) return kDefaultLockWaitSeconds;
  int seconds = 0;
  for (char c : setting) {
    if (c < '0' || c > '9') return kDefaultLockWaitSeconds;
    seconds = seconds * 10 + (c - '0');
  }
  return seconds;
}

void ExportLockWait::Show(const std::string& path, int waitedMs) {
  const int seconds = waitedMs / 1000;
  // Redraws once per whole second: 3200 ms and 3900 ms both give 3, so the second call returns
  // here.
  if (seconds == shownSeconds_) return;
  shownSeconds_ = seconds;
  ClearToLineEnd(run_.env.grid, kRow, 1);
  PrintMarked(run_.env, kRow, 1,
              "Waiting for " + path + ": another program holds it locked (" +
                  std::to_string(seconds) + " of at most " + std::to_string(boundMs_ / 1000) +
                  " s, Esc stops)");
  run_.env.os.presenter.Present(run_.env.grid, true);
}

bool ExportLockWait::KeepWaiting(const std::string& path, int waitedMs) {
  if (!shown_) {
    shown_ = true;
    // No real wait gives -1, so the first Show of every wait draws, even at 0 s.
    shownSeconds_ = -1;
    if (run_.env.os.headless) {
      run_.env.os.diagnostics.WriteLine("hvexport: " + path +
                                        " is locked by another program; waiting up to " +
                                        std::to_string(boundMs_ / 1000) + " s");
    }
  }
  Show(path, waitedMs);
  const std::string key = run_.env.os.keys.ReadKey(0);
  if (key == key::kEsc || key == key::kCtrlC) return false;
  if (run_.env.os.shell.PendingStopSignal() != 0) return false;
  return waitedMs < boundMs_;
}

void ExportLockWait::WaitEnded(const std::string& path, int waitedMs, int16_t status) {
  if (!shown_) return;
  shown_ = false;
  ClearToLineEnd(run_.env.grid, kRow, 1);
  run_.env.os.presenter.Present(run_.env.grid, true);
  if (!run_.env.os.headless) return;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f s", waitedMs / 1000.0);
  run_.env.os.diagnostics.WriteLine(
      "hvexport: " + path +
      (status == status::kFileLocked ? ": still locked after " : ": the lock came free after ") +
      seconds + (status == status::kFileLocked ? ", given up" : ""));
}

}  // namespace hv
