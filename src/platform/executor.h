// The one place the program starts threads: a pool of workers that run
// scheduled tasks, parts of one piece of work run side by side, and an
// ordered parallel map that turns a stream of batches into results taken
// back in input order.
//
// Everything that runs work on other threads (the engine's parallel walk and
// read-ahead, the genuine reader's scans and sorts, the export's workers, the
// demo's files) goes through these objects, so that what a worker thread is
// is decided once:
// - a worker blocks the asynchronous signals (the stop signals among them),
//   so that a stop signal reaches the main thread, which looks at it between
//   records, and interrupts the main thread's blocking reads; the signals a
//   fault raises on the thread that faults (SIGBUS, SIGSEGV, SIGFPE, SIGILL,
//   SIGTRAP, SIGSYS) stay unblocked, so that a guarded mapping
//   (guarded_map.h) works on a worker;
// - a thread the system refuses is not an error: the pool has fewer
//   workers, and every user says what it does then (the parts run on the
//   caller, the map runs inline);
// - an exception a task raises is caught on its worker and handed to the
//   caller at a point the caller chooses; it never ends the program.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/doorbell.h"

namespace hv::platform {

// The machine's hardware threads, at least 1.
unsigned HardwareThreads();

// A pool of worker threads that run the tasks given to Schedule, each task
// once, in the order given as workers come free (with one worker: one after
// another in that order). A task may run as long as it likes (a reader's
// whole walk); a pool whose tasks wait for each other needs a worker for
// each of them (threads() says how many there are).
class ThreadPool {
 public:
  // Starts up to `threads` workers; fewer when the system has no more.
  explicit ThreadPool(size_t threads);
  // Runs every task scheduled and not yet run, waits for them all, and joins
  // the workers. An exception a task raised that no Wait collected is lost.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // The workers running.
  size_t threads() const { return threads_.size(); }

  // Queues a task for the next free worker; false (the task is not run)
  // when the pool has no worker. Any thread may schedule, a task too.
  bool Schedule(std::function<void()> task);

  // Returns once every task scheduled so far has ended, then raises the
  // first exception one of them raised since the last Wait, if any. Not
  // from one of the pool's own tasks: it would wait for itself.
  void Wait();

 private:
  void Work();
  // Runs what is queued, then ends and joins every worker.
  void Join();

  std::mutex lock_;
  std::condition_variable work_;  // a task queued, or the end
  std::condition_variable idle_;  // a task ended
  std::deque<std::function<void()>> queue_;
  size_t running_ = 0;  // tasks being run
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;
};

// Runs work(part) for every part in [0, parts): part 0 on the calling
// thread, the others on threads of their own; returns once every part has
// ended. The parts must not wait for each other: those that find no thread
// run on the calling thread after part 0. Raises the first exception a part
// raised (part 0's first), once every part has ended.
void RunParts(unsigned parts, const std::function<void(unsigned part)>& work);

// An ordered parallel map over a stream of batches.
//
// `fill` makes the next batch of the stream (reads records into it, say) and
// answers false when the stream has ended (the batch it was given is then
// not handed out); it is called for one batch at a time, in stream order.
// `map` works on one filled batch (formats its records into the batch's own
// buffers); it should read nothing that another batch's map writes, as maps
// of different batches run at once, on different workers; `worker` (0 ..
// workers() - 1) tells which, for state a worker keeps for itself (a
// formatter of its own). The caller takes the mapped batches with Next in
// stream order, exactly as if fill and map ran one after the other on its
// own thread.
//
// Nothing runs before the first Next (so fill and map may refer to the map
// itself, and the batches may be sized through batches() first). With jobs
// of 1 (or when no threads can be had) the stream runs as just said: Next
// calls fill and then map on the caller's thread, and no thread is started.
// With more, from the first Next on, fill runs ahead on a thread of its own and map on
// `jobs` workers, and at most `depth` batches are in flight (being filled,
// waiting, mapped or ready, the one the caller holds among them): the read
// ahead is bounded, and the batches are the map's own, made once and used
// again and again, so that a stream allocates nothing per batch once the
// batches' buffers have grown (fill and map clear what they reuse).
//
// Failures: what fill or map raises for a batch is raised by the Next that
// would hand out that batch, after every batch before it was handed out;
// the stream ends there (fill is not called again, later Next calls answer
// null).
//
// Cancellation: Stop (or the destructor) ends the stream early from the
// caller's thread: no fill or map begins after it, the ones under way are
// waited for, and every thread is joined. A fill that can block for long (a
// lock wait) should look at stopping() and return.
//
// Blocking: Next blocks until its batch is mapped (or the stream's end or
// failure is known). fill blocks while the ring is full (it waits for the
// caller to hand back a batch with the next Next), a worker while there is
// nothing to map.
//
// Questions from fill to the caller (a lock wait met on the fill's thread
// that the caller's thread must answer): the fill side calls Wake; the
// caller's thread then runs `onWake` while it waits in Next (or in Stop) for
// a batch that is not ready yet. onWake answers true when it is done with
// the question, false to keep the wake pending: it is then run again at the
// start of every later wait (and at every new Wake), so a question can wait
// until the caller has taken every batch before the one it belongs to. With
// one job Wake runs onWake at once, on the caller's thread (where fill runs):
// onWake must then answer the question there. onWake must not raise while
// Stop runs (the destructor may be the one that stops).
template <typename Batch>
class OrderedMap;

struct OrderedMapOptions {
  int jobs = 1;      // workers that map batches; 1 or less: inline on the caller's thread
  size_t depth = 0;  // batches in flight with more than one job; 0: 2 * jobs + 2 (at least 3)
};

// What OrderedMap shares between its batch types: the threads, the ring's
// states and their waits. Works on batch numbers in the ring (0 .. depth-1).
class OrderedStream {
 public:
  using Fill = std::function<bool(size_t slot)>;
  using Map = std::function<void(size_t worker, size_t slot)>;
  using OnWake = std::function<bool()>;

  // depth: the ring's batches (at least 2 for a threaded run).
  OrderedStream(int jobs, size_t depth, Fill fill, Map map, OnWake onWake);
  ~OrderedStream() { Stop(); }
  OrderedStream(const OrderedStream&) = delete;
  OrderedStream& operator=(const OrderedStream&) = delete;

  size_t depth() const { return slots_.size(); }
  size_t workers() const { return workers_; }
  bool runsInline() const { return !threaded_; }
  // The ring slot of the next batch in stream order, or -1 at the end;
  // raises what fill or map raised for it.
  int64_t Next();
  void Stop();
  bool stopping() const { return stopping_.load(); }
  void Wake();

 private:
  enum class SlotState : uint8_t { kFree, kFilled, kReady, kFailed };
  struct alignas(64) Slot {
    std::atomic<SlotState> state{SlotState::kFree};
    std::exception_ptr failure;  // kFailed: what fill or map raised
  };

  // At the first Next: the threads, when there are to be any.
  void Start();
  void Produce();
  void MapBatches(size_t worker);
  // Waits on the caller's bell until done() holds, running onWake for the
  // wakes meanwhile.
  template <typename Done>
  void AwaitOnCaller(Done done);
  int64_t NextInline();
  // Hands back the batch the caller holds.
  void Release();

  Fill fill_;
  Map map_;
  OnWake onWake_;
  std::vector<Slot> slots_;
  int jobs_ = 1;
  bool started_ = false;  // caller: the first Next has come
  size_t workers_ = 1;
  bool threaded_ = false;              // set before any thread runs, then read only
  uint64_t taken_ = 0;                 // caller: batches handed out
  bool holding_ = false;               // caller: it holds batch taken_ - 1
  bool finished_ = false;              // caller: the stream has ended for it
  uint64_t wakesSeen_ = 0;             // caller: the wakes it has looked at
  bool wakeOwed_ = false;              // caller: onWake has not yet taken the last wake
  Doorbell callerBell_;                // the caller waits on it (a batch ready, the end, a wake)
  Doorbell producerBell_;              // fill's thread waits on it (room in the ring)
  std::atomic<uint64_t> released_{0};  // batches the caller is done with
  std::atomic<uint64_t> produced_{0};  // batches filled (or failed), in order
  std::atomic<bool> ended_{false};     // fill's thread ended; produced_ is final
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> wakes_{0};
  std::mutex mapLock_;  // the workers' queue
  std::condition_variable mapWork_;
  uint64_t toMap_ = 0;                // under mapLock_: the next batch a worker takes
  uint64_t mappable_ = 0;             // under mapLock_: batches filled for the workers
  bool mapStop_ = false;              // under mapLock_
  std::unique_ptr<ThreadPool> pool_;  // last: its threads end first
};

template <typename Batch>
class OrderedMap {
 public:
  using Fill = std::function<bool(Batch&)>;
  using Map = std::function<void(size_t worker, Batch&)>;

  OrderedMap(const OrderedMapOptions& options, Fill fill, Map map,
             std::function<bool()> onWake = nullptr)
      : fill_(std::move(fill)),
        map_(std::move(map)),
        batches_(options.jobs > 1 ? RingDepth(options) : 1),
        stream_(
            options.jobs, batches_.size(), [this](size_t slot) { return fill_(batches_[slot]); },
            [this](size_t worker, size_t slot) { map_(worker, batches_[slot]); },
            std::move(onWake)) {}

  // The next batch in stream order, mapped; null once the stream has ended
  // (or after Stop). It stays the caller's, untouched by fill and map, until
  // the next call of Next or Stop. Blocks until that batch is ready.
  Batch* Next() {
    const int64_t slot = stream_.Next();
    return slot < 0 ? nullptr : &batches_[static_cast<size_t>(slot)];
  }
  // Ends the stream: see above. Done once; Next answers null afterwards.
  void Stop() { stream_.Stop(); }
  // Whether Stop has begun; any thread may ask (a fill that waits, say).
  bool stopping() const { return stream_.stopping(); }
  // From fill's side: the caller is to run onWake.
  void Wake() { stream_.Wake(); }
  // The workers that map: 1 when the map runs inline.
  size_t workers() const { return stream_.workers(); }
  // Whether fill and map run on the caller's thread (known from the first
  // Next on).
  bool runsInline() const { return stream_.runsInline(); }
  // The batches the stream goes round (to size their buffers before the
  // first Next, say; not while the stream runs).
  std::vector<Batch>& batches() { return batches_; }

  static size_t RingDepth(const OrderedMapOptions& options) {
    if (options.depth != 0) return std::max<size_t>(options.depth, 2);
    return std::max<size_t>(2 * static_cast<size_t>(options.jobs) + 2, 3);
  }

 private:
  Fill fill_;
  Map map_;
  std::vector<Batch> batches_;
  OrderedStream stream_;  // last: it stops before the batches go
};

}  // namespace hv::platform
