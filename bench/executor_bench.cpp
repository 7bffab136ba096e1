// The executor's ordered map (platform/executor.h) on batches of 4096
// numbers, each batch's map a pass over its numbers:
// - OrderedMapHandOver: what the map costs a batch beyond the work itself,
//   for 1 job (inline) and for 2, 4 and 8 (the fill on a thread of its own,
//   the map on the workers, the batches taken back in order); the work is
//   small, so the time is mostly the hand-overs between the threads;
// - OrderedMapWork: the same with a map of about 50 microseconds a batch
//   (a few thousand records decoded and formatted), where the jobs should
//   divide the time; OrderedMapLongWork with ten times that.
// "per_batch" is the wall-clock time per batch, "allocs" the heap
// allocations per batch once every batch of the ring has been used.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/executor.h"
#include "testing/allocation_count.h"

namespace hv {
namespace {

constexpr size_t kNumbers = 4096;
constexpr int64_t kBatches = 2000;

struct Batch {
  std::vector<uint64_t> numbers;
  uint64_t sum = 0;
};

// Sums each number `rounds` times over, so that a batch's map takes a known
// share of time.
void Run(benchmark::State& state, int rounds) {
  const int jobs = static_cast<int>(state.range(0));
  uint64_t allocations = 0;
  int64_t batches = 0;
  for (auto _ : state) {
    int64_t filled = 0;
    auto fill = [&filled](Batch& b) {
      if (filled == kBatches) return false;
      b.numbers.resize(kNumbers);
      for (size_t i = 0; i < kNumbers; ++i) b.numbers[i] = static_cast<uint64_t>(filled) + i;
      ++filled;
      return true;
    };
    auto map = [rounds](size_t, Batch& b) {
      uint64_t sum = 0;
      for (int r = 0; r < rounds; ++r)
        for (const uint64_t n : b.numbers) sum += n * static_cast<uint64_t>(r + 1);
      b.sum = sum;
    };
    platform::OrderedMap<Batch> ordered({jobs, 0}, fill, map);
    uint64_t total = 0, before = 0;
    int64_t taken = 0;
    const auto ring = static_cast<int64_t>(ordered.batches().size());
    while (const Batch* b = ordered.Next()) {
      total += b->sum;
      // Every batch of the ring has grown its buffer once.
      if (++taken == ring) before = testing::AllocationCount();
    }
    allocations += testing::AllocationCount() - before;
    batches += taken;
    benchmark::DoNotOptimize(total);
  }
  state.counters["per_batch"] = benchmark::Counter(
      static_cast<double>(batches), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(batches);
}

void OrderedMapHandOver(benchmark::State& state) { Run(state, 1); }
void OrderedMapWork(benchmark::State& state) { Run(state, 40); }
void OrderedMapLongWork(benchmark::State& state) { Run(state, 400); }

BENCHMARK(OrderedMapHandOver)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OrderedMapLongWork)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OrderedMapWork)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hv
