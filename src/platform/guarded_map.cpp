#include "platform/guarded_map.h"

#include <atomic>
#include <csetjmp>
#include <cstring>
#include <mutex>

#include <signal.h>

namespace hv::platform {
namespace {

// The guarded region running on a thread: where to jump back to and the
// mapping it reads.
struct Region {
  sigjmp_buf back;
  uintptr_t begin;
  uintptr_t end;
};

// Signal handlers may use lock-free atomics; the handler runs on the thread
// that faulted, so each thread's own region is the one to look at. These and
// the disposition kept below are the process's state by nature: a signal's
// disposition is one for the whole process.
constinit thread_local std::atomic<Region*> tRegion{nullptr};
struct sigaction gBefore {};
std::once_flag gInstalled;

extern "C" void OnBusError(int sig, siginfo_t* info, void*) {
  Region* region = tRegion.load(std::memory_order_relaxed);
  const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
  // si_code > 0: raised by the kernel for this thread's own access.
  if (region != nullptr && info->si_code > 0 && at >= region->begin && at < region->end) {
    tRegion.store(nullptr, std::memory_order_relaxed);
    siglongjmp(region->back, 1);
  }
  // Not a guarded read: the disposition from before. A fault comes again as
  // soon as the faulting instruction runs again, on return; a signal that was
  // sent is sent again.
  ::sigaction(sig, &gBefore, nullptr);
  if (info->si_code <= 0) ::raise(sig);
}

void Install() {
  struct sigaction act {};
  act.sa_sigaction = OnBusError;
  act.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&act.sa_mask);
  ::sigaction(SIGBUS, &act, &gBefore);
}

struct CopyJob {
  void* to;
  const void* from;
  size_t size;
};

}  // namespace

GuardedMap::GuardedMap(const void* begin, size_t size)
    : begin_(static_cast<const uint8_t*>(begin)), size_(size) {
  std::call_once(gInstalled, Install);
}

bool GuardedMap::Copy(void* to, uint64_t offset, size_t size) const {
  CopyJob job{to, begin_ + offset, size};
  auto copy = [&job] { std::memcpy(job.to, job.from, job.size); };
  return Run(copy);
}

bool GuardedMap::RunGuarded(void (*body)(void*), void* context) const {
  Region region;
  region.begin = reinterpret_cast<uintptr_t>(begin_);
  region.end = region.begin + size_;
  // A region inside another one hands the thread back to it at its end.
  Region* const outer = tRegion.load(std::memory_order_relaxed);
  // No signal mask saved: the jump leaves SIGBUS blocked as the handler's
  // entry left it, and it is unblocked here instead, on the rare way back.
  if (sigsetjmp(region.back, 0) != 0) {
    sigset_t bus;
    sigemptyset(&bus);
    sigaddset(&bus, SIGBUS);
    ::pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
    tRegion.store(outer, std::memory_order_relaxed);
    return false;
  }
  tRegion.store(&region, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  body(context);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  tRegion.store(outer, std::memory_order_relaxed);
  return true;
}

}  // namespace hv::platform
