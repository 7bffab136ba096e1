/*
 * Exercises the worker pool, the side-by-side parts and the ordered map with real threads: order,
 * hand-over of exceptions, signal masks and shutdown. The map tests feed numbered batches from a
 * Source through Square and check on the test's own thread what Next hands back, mostly once for
 * each entry of kShapes. State shared with running workers is atomic, or is read only after Wait,
 * Next or Stop has put the writes before the read. In the map tests the locals that fill and map
 * capture are declared before the map, so that its destructor joins the threads while they still
 * exist.
 */
#include "platform/executor.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testing/allocation_count.h"

namespace hv {
namespace {

using platform::OrderedMap;
using platform::OrderedMapOptions;
using platform::RunParts;
using platform::ThreadPool;

// With a null new set, pthread_sigmask changes nothing and only reports the mask. The mask is the
// calling thread's own, so a worker has to call this itself.
bool Blocked(int signal) {
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

// A gate a test opens once; threads wait at it.
class Gate {
 public:
  void Open() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      open_ = true;
    }
    // The gate never closes again, so a thread that comes to Pass after this wake-up finds open_
    // set and goes straight through.
    changed_.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return open_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
};

TEST(ThreadPool, EveryTaskRunsOnceAndWaitSeesThemAllEnded) {
  for (const size_t threads : {1u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    ThreadPool pool(threads);
    ASSERT_EQ(pool.threads(), threads);
    // Sized once and never grown: atomics cannot be moved, and the tasks keep references to the
    // elements.
    std::vector<std::atomic<int>> runs(500);
    for (auto& run : runs) ASSERT_TRUE(pool.Schedule([&run] { run.fetch_add(1); }));
    // Needed for more than the count: runs is declared after pool and so is destroyed first, and
    // no task may still refer to it then.
    pool.Wait();
    for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << "task " << i;
  }
}

TEST(ThreadPool, OneWorkerRunsTasksInTheOrderGiven) {
  ThreadPool pool(1);
  std::vector<int> order;  // one worker: no lock needed
  for (int i = 0; i < 100; ++i) pool.Schedule([&order, i] { order.push_back(i); });
  // Wait takes the lock the worker released after its last task, which makes the unlocked pushes
  // visible here.
  pool.Wait();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

TEST(ThreadPool, DestructorRunsTheTasksStillQueued) {
  std::atomic<int> ran{0};
  Gate gate;
  std::thread opener;
  {
    ThreadPool pool(1);
    // Holds the only worker, so that the 50 tasks below are still queued when the pool's
    // destructor begins.
    pool.Schedule([&gate] { gate.Pass(); });
    for (int i = 0; i < 50; ++i) pool.Schedule([&ran] { ran.fetch_add(1); });
    opener = std::thread([&gate] {
      // Gives the destructor time to start waiting. The count of 50 does not depend on the delay,
      // only how likely the queue is to be full at that moment.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      gate.Open();
    });
  }  // the destructor waits behind the gate, then runs the 50
  EXPECT_EQ(ran.load(), 50);
  opener.join();
}

TEST(ThreadPool, ATaskThatRaisesIsHandedToWaitOnceAndTheOthersRun) {
  ThreadPool pool(4);
  std::atomic<int> ran{0};
  for (int i = 0; i < 40; ++i)
    pool.Schedule([&ran, i] {
      ran.fetch_add(1);
      // The worker that catches this goes on to take further tasks, so the other 39 are not
      // affected.
      if (i == 7) throw std::runtime_error("task 7");
    });
  try {
    pool.Wait();
    ADD_FAILURE() << "Wait did not raise";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "task 7");
  }
  // Wait raises only after the queue is empty and nothing is running, so the count is already
  // final here.
  EXPECT_EQ(ran.load(), 40);
  pool.Schedule([&ran] { ran.fetch_add(1); });
  EXPECT_NO_THROW(pool.Wait()) << "the failure was handed over already";
  EXPECT_EQ(ran.load(), 41);
}

TEST(ThreadPool, ATaskMaySchedule) {
  ThreadPool pool(2);
  std::atomic<int> ran{0};
  pool.Schedule([&] {
    for (int i = 0; i < 10; ++i) pool.Schedule([&ran] { ran.fetch_add(1); });
  });
  // The inner tasks are queued before the outer one ends, so Wait sees them.
  pool.Wait();
  EXPECT_EQ(ran.load(), 10);
}

TEST(ThreadPool, WorkersBlockTheStopSignalsButNotTheFaultSignals) {
  // The constructor blocks signals on this thread for a moment, so that the workers inherit the
  // mask. Comparing with the earlier state works whether or not the test was started with SIGINT
  // blocked.
  const bool callerBlockedInt = Blocked(SIGINT);
  ThreadPool pool(2);
  EXPECT_EQ(Blocked(SIGINT), callerBlockedInt) << "the caller's mask changed";
  struct Seen {
    std::atomic<bool> stops{false}, faults{false};
  } seen;
  pool.Schedule([&seen] {
    seen.stops = Blocked(SIGINT) && Blocked(SIGTERM) && Blocked(SIGHUP) && Blocked(SIGQUIT) &&
                 Blocked(SIGPIPE);
    seen.faults = Blocked(SIGBUS) || Blocked(SIGSEGV) || Blocked(SIGFPE) || Blocked(SIGILL);
  });
  pool.Wait();
  EXPECT_TRUE(seen.stops.load());
  EXPECT_FALSE(seen.faults.load());
}

TEST(ThreadPool, NoWorkersMeansNothingIsScheduled) {
  ThreadPool pool(0);
  EXPECT_EQ(pool.threads(), 0u);
  bool ran = false;
  EXPECT_FALSE(pool.Schedule([&ran] { ran = true; }));
  // Schedule refused the task before queueing it, so the queue is empty and Wait returns at once
  // instead of waiting for a worker that does not exist.
  pool.Wait();
  EXPECT_FALSE(ran);
}

TEST(RunParts, EveryPartRunsOncePartZeroOnTheCaller) {
  // 0 returns without calling the work, 1 runs on the caller with an empty pool, and 40 asks for
  // 39 threads; parts that find no thread of their own are claimed by whichever thread comes free.
  for (const unsigned parts : {0u, 1u, 2u, 7u, 40u}) {
    SCOPED_TRACE(parts);
    std::vector<std::atomic<int>> runs(parts);
    std::thread::id zero;
    RunParts(parts, [&](unsigned part) {
      runs[part].fetch_add(1);
      // Written by part 0 alone, so it needs no lock.
      if (part == 0) zero = std::this_thread::get_id();
    });
    for (unsigned p = 0; p < parts; ++p) EXPECT_EQ(runs[p].load(), 1) << "part " << p;
    if (parts > 0) {
      EXPECT_EQ(zero, std::this_thread::get_id());
    }
  }
}

TEST(RunParts, RaisesWhatAPartRaisedOnceEveryPartHasEnded) {
  // Part 0 fails on the calling thread, which then claims no further parts; part 3 fails inside
  // the claiming loop.
  for (const unsigned failing : {0u, 3u}) {
    SCOPED_TRACE(failing);
    std::atomic<int> ended{0};
    try {
      RunParts(6, [&](unsigned part) {
        // The failing part does not sleep, so it normally raises while others are still running.
        // Counting 6 ended parts afterwards shows that the exception was held back until they were
        // done.
        std::this_thread::sleep_for(std::chrono::milliseconds(part == failing ? 0 : 5));
        ended.fetch_add(1);
        if (part == failing) throw std::runtime_error("part " + std::to_string(part));
      });
      ADD_FAILURE() << "nothing raised";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), "part " + std::to_string(failing));
    }
    EXPECT_EQ(ended.load(), 6);
  }
}

// A batch of the ordered map's tests: numbers in, their squares out.
struct Numbers {
  uint64_t index = 0;
  std::vector<uint64_t> in;
  std::vector<uint64_t> out;
  std::thread::id filledOn, mappedOn;
};

// Batch b holds the numbers from b * 64 to b * 64 + 63, so batch 2 starts at 128 and a misplaced
// batch shows in its contents as well as in its index.
constexpr size_t kPerBatch = 64;

// Fills batch after batch of consecutive numbers, `batches` of them.
struct Source {
  uint64_t batches = 0;
  // Needs no lock, because fill is called for one batch at a time. Tests pass the source by
  // std::ref or capture it by reference, as std::function would otherwise count in a copy.
  uint64_t next = 0;
  bool operator()(Numbers& b) {
    if (next == batches) return false;
    b.index = next++;
    // Clearing keeps the capacity, which a batch needs to go round the ring without allocating
    // again.
    b.in.clear();
    for (size_t i = 0; i < kPerBatch; ++i) b.in.push_back(b.index * kPerBatch + i);
    b.filledOn = std::this_thread::get_id();
    return true;
  }
};

// Squares; every seventh batch is slow, so that later batches are often
// done before earlier ones.
void Square(size_t, Numbers& b) {
  // Batches 3, 10, 17 and so on are the slow ones.
  if (b.index % 7 == 3) std::this_thread::sleep_for(std::chrono::microseconds(300));
  b.out.clear();
  for (const uint64_t n : b.in) b.out.push_back(n * n);
  b.mappedOn = std::this_thread::get_id();
}

struct Shape {
  int jobs;
  size_t depth;
};
// A depth of 0 becomes 2 * jobs + 2, so {2, 0} has a ring of 6 and {8, 0} one of 18. {1, 0} runs
// inline with one batch, {2, 2} is the smallest threaded ring, and {3, 40} has far more batches
// than workers.
constexpr Shape kShapes[] = {{1, 0}, {2, 0}, {2, 2}, {4, 5}, {8, 0}, {3, 40}};

TEST(OrderedMap, BatchesComeBackInStreamOrderForAnyJobsAndDepth) {
  for (const Shape shape : kShapes) {
    SCOPED_TRACE(::testing::Message() << "jobs " << shape.jobs << " depth " << shape.depth);
    Source source{300};
    OrderedMap<Numbers> map({shape.jobs, shape.depth}, std::ref(source), Square);
    uint64_t expected = 0;
    while (Numbers* b = map.Next()) {
      ASSERT_EQ(b->index, expected);
      ASSERT_EQ(b->out.size(), kPerBatch);
      for (size_t i = 0; i < kPerBatch; ++i) {
        const uint64_t n = expected * kPerBatch + i;
        ASSERT_EQ(b->out[i], n * n);
      }
      ++expected;
    }
    EXPECT_EQ(expected, 300u);
    // Next remembers that the stream has finished, so it does not call fill again.
    EXPECT_EQ(map.Next(), nullptr) << "the end stays the end";
  }
}

TEST(OrderedMap, OneJobRunsFillAndMapOnTheCallersThread) {
  Source source{5};
  OrderedMap<Numbers> map({1, 0}, std::ref(source), Square);
  int seen = 0;
  while (Numbers* b = map.Next()) {
    EXPECT_EQ(b->filledOn, std::this_thread::get_id());
    EXPECT_EQ(b->mappedOn, std::this_thread::get_id());
    ++seen;
  }
  EXPECT_EQ(seen, 5);
  EXPECT_TRUE(map.runsInline());
  // An inline run hands out the same batch each time, so one is enough.
  EXPECT_EQ(map.batches().size(), 1u);
}

TEST(OrderedMap, MoreJobsFillAndMapOffTheCallersThread) {
  Source source{50};
  OrderedMap<Numbers> map({3, 0}, std::ref(source), Square);
  while (Numbers* b = map.Next()) {
    EXPECT_NE(b->filledOn, std::this_thread::get_id());
    EXPECT_NE(b->mappedOn, std::this_thread::get_id());
  }
  EXPECT_FALSE(map.runsInline());
  // The thread that runs fill is not counted: three jobs start four threads.
  EXPECT_EQ(map.workers(), 3u);
}

// The fill counts how far it runs ahead of the caller.
TEST(OrderedMap, ReadAheadNeverPassesTheDepth) {
  for (const Shape shape : kShapes) {
    SCOPED_TRACE(::testing::Message() << "jobs " << shape.jobs << " depth " << shape.depth);
    std::atomic<uint64_t> taken{0};
    uint64_t filled = 0, most = 0;
    Source source{400};
    auto fill = [&](Numbers& b) {
      if (!source(b)) return false;
      ++filled;
      // This cannot wrap below zero, as the batch just filled has not been taken yet. With a depth
      // of 5, batch 7 is filled only once 3 batches are released, which gives at most 8 - 3 = 5.
      most = std::max(most, filled - taken.load());
      return true;
    };
    OrderedMap<Numbers> map({shape.jobs, shape.depth}, fill, Square);
    const size_t depth = map.batches().size();
    while (map.Next() != nullptr) {
      // Pauses now and then, the first time before anything is counted as taken, so that fill has
      // time to run ahead and the check for more than 1 means something.
      if (taken.load() % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      taken.fetch_add(1);
    }
    map.Stop();
    // Batches filled but not yet taken by the caller (the one it holds was
    // taken): at most the ring less the one held.
    EXPECT_LE(most, depth);
    if (shape.jobs > 1) {
      EXPECT_GT(most, 1u) << "the fill never ran ahead";
    }
  }
}

TEST(OrderedMap, StoppingEarlyEndsAnEndlessStream) {
  for (const Shape shape : kShapes) {
    SCOPED_TRACE(::testing::Message() << "jobs " << shape.jobs << " depth " << shape.depth);
    // A limit of 2^64 - 1 batches, which is never reached: only stopping ends this stream.
    Source endless{~uint64_t{0}};
    std::atomic<uint64_t> mapped{0};
    auto map = std::make_unique<OrderedMap<Numbers>>(OrderedMapOptions{shape.jobs, shape.depth},
                                                     std::ref(endless), [&](size_t w, Numbers& b) {
                                                       Square(w, b);
                                                       mapped.fetch_add(1);
                                                     });
    for (int i = 0; i < 10; ++i) ASSERT_NE(map->Next(), nullptr);
    const size_t depth = map->batches().size();
    // Even job counts stop explicitly; 1 and 3 leave it to the destructor, so both ways of ending
    // early are covered.
    if (shape.jobs % 2 == 0) {
      map->Stop();
      EXPECT_EQ(map->Next(), nullptr);
      EXPECT_TRUE(map->stopping());
    }
    map.reset();  // joins every thread; nothing more runs after it
    // Ten calls of Next release nine batches, the tenth still being held, so fill can have started
    // at most 9 + depth of them.
    EXPECT_LE(endless.next, 10 + depth);
    EXPECT_LE(mapped.load(), 10 + depth);
  }
}

TEST(OrderedMap, AFailureComesAtItsBatchAfterEveryBatchBeforeIt) {
  for (const bool inFill : {true, false}) {
    for (const Shape shape : kShapes) {
      SCOPED_TRACE(::testing::Message() << (inFill ? "fill" : "map") << " jobs " << shape.jobs
                                        << " depth " << shape.depth);
      Source source{100};
      auto fill = [&](Numbers& b) {
        // source.next is the number of the batch about to be filled, so batches 0 to 16 are
        // complete when this raises.
        if (inFill && source.next == 17) throw std::runtime_error("fill 17");
        return source(b);
      };
      // Batch 17 fails, and so does batch 19, which is often mapped first.
      auto map = [&](size_t w, Numbers& b) {
        if (!inFill && b.index == 17) {
          // Gives batch 19 time to fail first on another worker. Next must still raise the failure
          // of 17, because it looks at the slots in stream order.
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          throw std::runtime_error("map 17");
        }
        if (!inFill && b.index == 19) throw std::runtime_error("map 19");
        Square(w, b);
      };
      OrderedMap<Numbers> ordered({shape.jobs, shape.depth}, fill, map);
      uint64_t seen = 0;
      try {
        while (Numbers* b = ordered.Next()) {
          ASSERT_EQ(b->index, seen);
          ++seen;
        }
        ADD_FAILURE() << "nothing raised";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), inFill ? "fill 17" : "map 17");
      }
      EXPECT_EQ(seen, 17u);
      EXPECT_EQ(ordered.Next(), nullptr) << "the stream ended at the failure";
    }
  }
}

// The fill of batch 20 asks the caller a question and waits for the answer;
// the caller answers only once it has taken batches 0 .. 19.
TEST(OrderedMap, AQuestionFromFillIsAnsweredOnTheCallersThreadInItsTurn) {
  for (const Shape shape : kShapes) {
    SCOPED_TRACE(::testing::Message() << "jobs " << shape.jobs << " depth " << shape.depth);
    Source source{40};
    std::atomic<int> asked{0}, answer{0};
    std::atomic<uint64_t> taken{0};
    std::thread::id answeredOn;
    uint64_t takenWhenAnswered = 0;
    // fill needs the map, which does not exist yet when fill is written. Setting the pointer after
    // construction is early enough, since nothing runs before the first Next.
    OrderedMap<Numbers>* self = nullptr;
    auto fill = [&](Numbers& b) {
      if (source.next == 20) {
        // Stored before Wake, so that onWake finds the question when it runs. Inline, Wake calls
        // onWake at once, and the answer is there before the loop below begins.
        asked.store(1);
        self->Wake();
        while (answer.load() == 0) std::this_thread::yield();
      }
      return source(b);
    };
    auto onWake = [&] {
      // Answering false keeps the wake pending, and it is tried again at later waits. As batch 20
      // cannot become ready while its fill waits, the caller comes to wait for it with exactly 20
      // taken.
      if (asked.load() == 0 || taken.load() < 20) return false;
      answeredOn = std::this_thread::get_id();
      takenWhenAnswered = taken.load();
      answer.store(1);
      return true;
    };
    OrderedMap<Numbers> map({shape.jobs, shape.depth}, fill, Square, onWake);
    self = &map;
    uint64_t n = 0;
    while (Numbers* b = map.Next()) {
      ASSERT_EQ(b->index, n++);
      taken.fetch_add(1);
    }
    EXPECT_EQ(n, 40u);
    EXPECT_EQ(answer.load(), 1);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(takenWhenAnswered, 20u);
  }
}

// A fill that waits for an answer when the caller stops: Stop serves the
// question (the answer "give up"), so that nothing hangs.
TEST(OrderedMap, StopAnswersAFillThatWaitsForTheCaller) {
  // Threaded runs only: inline, fill would spin on the very thread that has to call Stop.
  for (const int jobs : {2, 4}) {
    SCOPED_TRACE(jobs);
    Source source{1000};
    std::atomic<int> answer{0};  // 1 go on, 2 give up
    std::atomic<bool> waiting{false};
    OrderedMap<Numbers>* self = nullptr;
    auto fill = [&](Numbers& b) {
      if (source.next == 5) {
        waiting.store(true);
        self->Wake();
        while (answer.load() == 0) std::this_thread::yield();
        // Returning false ends the stream, which lets the fill thread finish and Stop stop waiting
        // for it.
        if (answer.load() == 2) return false;
      }
      return source(b);
    };
    auto onWake = [&] {
      if (!self->stopping()) return false;  // the caller never answers while it reads
      answer.store(2);
      return true;
    };
    OrderedMap<Numbers> map({jobs, 0}, fill, Square, onWake);
    self = &map;
    // The rings hold 6 and 10 batches, so fill reaches batch 5 without needing any batch handed
    // back, and the wait below comes to an end.
    for (int i = 0; i < 3; ++i) ASSERT_NE(map.Next(), nullptr);
    while (!waiting.load()) std::this_thread::yield();
    // stopping() turns true before Stop serves the pending wake, so this time onWake gives the
    // answer.
    map.Stop();
    EXPECT_EQ(answer.load(), 2);
  }
}

TEST(OrderedMap, AllocatesNothingPerBatchOnceTheBuffersHaveGrown) {
  for (const Shape shape : kShapes) {
    SCOPED_TRACE(::testing::Message() << "jobs " << shape.jobs << " depth " << shape.depth);
    Source source{2000};
    OrderedMap<Numbers> map({shape.jobs, shape.depth}, std::ref(source), Square);
    // Grows the buffers of the whole ring beforehand, while no thread is using the batches.
    for (Numbers& b : map.batches()) {
      b.in.reserve(kPerBatch);
      b.out.reserve(kPerBatch);
    }
    uint64_t before = 0;
    uint64_t n = 0;
    while (map.Next() != nullptr) {
      // The threads start at the first Next.
      if (++n == 1) before = testing::AllocationCount();
    }
    EXPECT_EQ(testing::AllocationCount() - before, 0u);
    EXPECT_EQ(n, 2000u);
  }
}

}  // namespace
}  // namespace hv
