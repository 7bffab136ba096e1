#include "platform/stop_signals.h"

#include <atomic>
#include <csignal>

#include <pthread.h>
#include <time.h>

namespace hv {
namespace {

// The first stop signal caught: the one value a handler touches, on any
// thread (lock-free, so safe in a handler).
std::atomic<int> caughtStop{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Whether the stop signals are held: only then can one be pending instead of
// caught, so only then is the pending set worth a system call. The run asks
// after every record, and a sigpending call each made a long export a third
// slower.
std::atomic<bool> stopsHeld{false};

// What the process was started with, noted once before anything else runs.
bool started = false;
bool receivedIgnored[NSIG] = {};
sigset_t receivedMask;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kIgnoredWhileRunning[] = {SIGPIPE, SIGXFSZ};

extern "C" void OnStopSignal(int signal) {
  int none = 0;
  caughtStop.compare_exchange_strong(none, signal);
}

bool IsStopSignal(int signal) {
  for (const int s : kStopSignals)
    if (s == signal) return true;
  return false;
}

bool IgnoredNow(int signal) {
  struct sigaction now {};
  if (sigaction(signal, nullptr, &now) != 0) return false;
  return (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN;
}

void SetDisposition(int signal, void (*handler)(int)) {
  struct sigaction act {};
  act.sa_handler = handler;
  sigemptyset(&act.sa_mask);
  act.sa_flags = 0;  // no restart: a blocking read returns, and the flag is seen
  sigaction(signal, &act, nullptr);
}

void StopSet(sigset_t& set) {
  sigemptyset(&set);
  for (const int s : kStopSignals) sigaddset(&set, s);
}

void Catch() {
  for (const int s : kStopSignals)
    if (!receivedIgnored[s]) SetDisposition(s, OnStopSignal);
  for (const int s : kIgnoredWhileRunning) SetDisposition(s, SIG_IGN);
}

}  // namespace

void CatchStopSignalsFromStart() {
  if (started) return;
  started = true;
  pthread_sigmask(SIG_SETMASK, nullptr, &receivedMask);
  for (int s = 1; s < NSIG; ++s) receivedIgnored[s] = IgnoredNow(s);
  Catch();
}

int CaughtStopSignal() {
  if (const int caught = caughtStop.load(); caught != 0) return caught;
  if (!stopsHeld.load(std::memory_order_relaxed)) return 0;
  sigset_t pending;
  if (sigpending(&pending) != 0) return 0;
  for (const int s : kStopSignals) {
    if (sigismember(&pending, s) != 1) continue;
    // Taken, so that giving the signals back does not act on it again.
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, s);
    const timespec now{};
    sigtimedwait(&one, nullptr, &now);
    int none = 0;
    caughtStop.compare_exchange_strong(none, s);
    return caughtStop.load();
  }
  return 0;
}

void HoldStopSignals() {
  sigset_t stops;
  StopSet(stops);
  stopsHeld.store(true);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

void HandSignalsBack() {
  if (!started) return;  // nothing was changed
  for (int s = 1; s < NSIG; ++s) {
    if (s == SIGKILL || s == SIGSTOP) continue;
    if (IsStopSignal(s)) {
      SetDisposition(s, receivedIgnored[s] ? SIG_IGN : SIG_DFL);
    } else if (!receivedIgnored[s] && IgnoredNow(s)) {
      SetDisposition(s, SIG_DFL);
    }
  }
  pthread_sigmask(SIG_SETMASK, &receivedMask, nullptr);
  stopsHeld.store(false);
}

void CatchStopSignalsAgain() {
  HoldStopSignals();
  Catch();
}

}  // namespace hv
