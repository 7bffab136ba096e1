#include "platform/executor.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace hv::platform {
namespace {

// The signals a worker leaves unblocked: those a fault raises on the
// faulting thread itself.
constexpr int kFaultSignals[] = {SIGBUS, SIGSEGV, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

// While alive, the calling thread blocks every signal but the fault
// signals, so that a thread it starts meanwhile inherits that mask.
class WorkerMask {
 public:
  WorkerMask() {
    sigset_t blocked;
    sigfillset(&blocked);
    for (const int s : kFaultSignals) sigdelset(&blocked, s);
    pthread_sigmask(SIG_BLOCK, &blocked, &before_);
  }
  ~WorkerMask() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  WorkerMask(const WorkerMask&) = delete;
  WorkerMask& operator=(const WorkerMask&) = delete;

 private:
  sigset_t before_{};
};

}  // namespace

unsigned HardwareThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

ThreadPool::ThreadPool(size_t threads) {
  threads_.reserve(threads);
  const WorkerMask mask;
  try {
    for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // No more threads to be had: the pool works with those it has.
  } catch (...) {
    Join();  // no memory for a thread's start: the started ones end first
    throw;
  }
}

void ThreadPool::Join() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

ThreadPool::~ThreadPool() { Join(); }

bool ThreadPool::Schedule(std::function<void()> task) {
  if (threads_.empty()) return false;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    queue_.push_back(std::move(task));
  }
  work_.notify_one();
  return true;
}

void ThreadPool::Wait() {
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> hold(lock_);
    idle_.wait(hold, [this] { return queue_.empty() && running_ == 0; });
    failure = std::exchange(failure_, nullptr);
  }
  if (failure) std::rethrow_exception(failure);
}

void ThreadPool::Work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> hold(lock_);
      work_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and every task has run
      task = std::move(queue_.front());
      queue_.pop_front();
      ++running_;
    }
    std::exception_ptr failure;
    try {
      task();
    } catch (...) {
      failure = std::current_exception();
    }
    task = nullptr;  // what it holds goes before the task counts as ended
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (failure && !failure_) failure_ = std::move(failure);
      --running_;
    }
    idle_.notify_all();
  }
}

void RunParts(unsigned parts, const std::function<void(unsigned part)>& work) {
  if (parts == 0) return;
  // Parts 1 .. parts - 1 go to whichever thread asks first, the calling
  // thread included once part 0 is done.
  std::atomic<unsigned> next{1};
  auto claim = [&next, parts, &work] {
    for (unsigned part; (part = next.fetch_add(1)) < parts;) work(part);
  };
  std::exception_ptr failure;
  {
    ThreadPool pool(parts - 1);
    for (size_t t = 0; t < pool.threads(); ++t) pool.Schedule(claim);
    try {
      work(0);
      claim();
    } catch (...) {
      failure = std::current_exception();
    }
    try {
      pool.Wait();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

OrderedStream::OrderedStream(int jobs, size_t depth, Fill fill, Map map, OnWake onWake)
    : fill_(std::move(fill)),
      map_(std::move(map)),
      onWake_(std::move(onWake)),
      slots_(depth),
      jobs_(jobs) {}

void OrderedStream::Start() {
  started_ = true;
  if (jobs_ <= 1 || slots_.size() < 2) return;
  auto pool = std::make_unique<ThreadPool>(static_cast<size_t>(jobs_) + 1);
  if (pool->threads() < 2) return;  // no thread for a worker: inline
  workers_ = pool->threads() - 1;
  pool_ = std::move(pool);
  threaded_ = true;
  pool_->Schedule([this] { Produce(); });
  for (size_t w = 0; w < workers_; ++w) pool_->Schedule([this, w] { MapBatches(w); });
}

void OrderedStream::Produce() {
  const size_t depth = slots_.size();
  for (uint64_t n = 0;; ++n) {
    // Batch n takes the slot of batch n - depth once the caller is done
    // with that one.
    producerBell_.Wait([&] { return stopping_.load() || released_.load() + depth > n; });
    if (stopping_.load()) break;
    Slot& slot = slots_[n % depth];
    bool more = false;
    try {
      more = fill_(n % depth);
    } catch (...) {
      slot.failure = std::current_exception();
      slot.state.store(SlotState::kFailed);
      produced_.store(n + 1);
      break;
    }
    if (!more) break;
    slot.state.store(SlotState::kFilled);
    {
      const std::lock_guard<std::mutex> hold(mapLock_);
      mappable_ = n + 1;
    }
    mapWork_.notify_one();
    produced_.store(n + 1);
  }
  ended_.store(true);
  callerBell_.Ring();
}

void OrderedStream::MapBatches(size_t worker) {
  const size_t depth = slots_.size();
  for (;;) {
    uint64_t n = 0;
    {
      std::unique_lock<std::mutex> hold(mapLock_);
      mapWork_.wait(hold, [this] { return mapStop_ || toMap_ < mappable_; });
      if (mapStop_) return;
      n = toMap_++;
    }
    Slot& slot = slots_[n % depth];
    try {
      map_(worker, n % depth);
      slot.state.store(SlotState::kReady);
    } catch (...) {
      slot.failure = std::current_exception();
      slot.state.store(SlotState::kFailed);
    }
    callerBell_.Ring();
  }
}

template <typename Done>
void OrderedStream::AwaitOnCaller(Done done) {
  bool asked = false;  // onWake has been run for the wakes seen
  for (;;) {
    if (done()) return;
    if (const uint64_t wakes = wakes_.load(); wakes != wakesSeen_) {
      wakesSeen_ = wakes;
      wakeOwed_ = true;
      asked = false;
    }
    if (wakeOwed_ && !asked && onWake_) {
      asked = true;
      if (onWake_()) wakeOwed_ = false;
      continue;
    }
    callerBell_.Wait([&] { return done() || wakes_.load() != wakesSeen_; });
  }
}

void OrderedStream::Release() {
  if (!holding_) return;
  holding_ = false;
  Slot& slot = slots_[(taken_ - 1) % slots_.size()];
  slot.state.store(SlotState::kFree);
  released_.store(taken_);
  producerBell_.Ring();
}

int64_t OrderedStream::Next() {
  if (finished_) return -1;
  if (!started_) Start();
  if (pool_ == nullptr) return NextInline();
  Release();
  const size_t index = taken_ % slots_.size();
  Slot& slot = slots_[index];
  bool end = false;
  AwaitOnCaller([&] {
    const SlotState state = slot.state.load();
    if (state == SlotState::kReady || state == SlotState::kFailed) return true;
    end = ended_.load() && produced_.load() <= taken_;
    return end;
  });
  if (end) {
    Stop();
    return -1;
  }
  if (slot.state.load() == SlotState::kFailed) {
    const std::exception_ptr failure = slot.failure;
    Stop();
    std::rethrow_exception(failure);
  }
  ++taken_;
  holding_ = true;
  return static_cast<int64_t>(index);
}

int64_t OrderedStream::NextInline() {
  // Fill and map run here, one after the other; what they raise ends the
  // stream on its way out.
  finished_ = true;
  if (stopping_.load() || !fill_(0)) return -1;
  map_(0, 0);
  finished_ = false;
  ++taken_;
  return 0;
}

void OrderedStream::Stop() {
  if (stopping_.exchange(true)) return;
  finished_ = true;
  if (pool_ == nullptr) return;
  holding_ = false;
  producerBell_.Ring();
  {
    const std::lock_guard<std::mutex> hold(mapLock_);
    mapStop_ = true;
  }
  mapWork_.notify_all();
  // A fill under way may be asking the caller something: its wakes are
  // served until it has returned.
  AwaitOnCaller([this] { return ended_.load(); });
  pool_.reset();
}

void OrderedStream::Wake() {
  if (!threaded_) {
    if (onWake_) onWake_();
    return;
  }
  wakes_.fetch_add(1);
  callerBell_.Ring();
}

}  // namespace hv::platform
