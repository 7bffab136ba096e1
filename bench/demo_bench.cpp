// The demo suite's record makers, without the engine: DemoMakeRecords/NAME
// clears a record buffer and makes the next record of data file NAME into it,
// as `hvtool demo` does before each insert. "per_record" is the time per
// record; "allocs" heap allocations per record (none are expected).
#include <benchmark/benchmark.h>

#include <string>

#include "apps/hvtool/data/definition.h"
#include "apps/hvtool/demo/bundled_files.h"
#include "apps/hvtool/demo/demo_files.h"
#include "testing/allocation_count.h"
#include "testing/fakes.h"

namespace hv {
namespace {

void DemoMakeRecords(benchmark::State& state, std::string_view name) {
  testing::TempDir dir;
  bool found = false;
  const std::string dictionary =
      dir.Write("HV6CRET.FYL", std::string(tool::BundledDemoFile("HV6CRET.FYL", found)));
  tool::ToolRun t;
  std::string error;
  if (!found || !tool::ReadDefinition(t, dictionary, std::string(name), error)) {
    state.SkipWithError("no definition");
    return;
  }
  const tool::DemoLayout layout(t.run.model, tool::kToolSlot);
  const tool::DemoScale scale{1'000'000, 1};
  const auto maker = tool::MakeRecordMaker(name, layout, scale);
  std::string record(layout.recordLength(), ' ');
  int64_t i = 0;
  const uint64_t allocations = testing::AllocationCount();
  for (auto _ : state) {
    layout.Clear(record.data());
    maker->Make(i, record.data());
    benchmark::DoNotOptimize(record.data());
    i = (i + 1) % scale.records;
  }
  const auto made = static_cast<double>(state.iterations());
  state.counters["allocs"] = static_cast<double>(testing::AllocationCount() - allocations) / made;
  state.counters["per_record"] =
      benchmark::Counter(made, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(DemoMakeRecords, PROPERTY, "PROPERTY");
BENCHMARK_CAPTURE(DemoMakeRecords, ACCOUNTS, "ACCOUNTS");
BENCHMARK_CAPTURE(DemoMakeRecords, HVDETAIL, "HVDETAIL");
BENCHMARK_CAPTURE(DemoMakeRecords, HV2GL, "HV2GL");
BENCHMARK_CAPTURE(DemoMakeRecords, RATES, "RATES");

}  // namespace
}  // namespace hv
