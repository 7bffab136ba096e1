// The record layer's walk over a data file of 200,000 records made from the
// demo suite's PROPERTY definition (168-byte records, eleven fields of every
// type), read with the program's own operations:
// - RecordsWalkKey0: a range cursor over the whole file, Start, then Next per
//   record to the range's end; every record read, its address queried and its fields
//   decoded into the value tables, as the export reads a file;
// - RecordsUnpack: UnpackRecord alone on one record;
// - RecordLineHvdetail: a line worker's work per record (RecordFormatter:
//   the decode of a record's bytes and its text-file line) for the demo
//   suite's HVDETAIL definition (90-byte records, five numbers of four
//   types and five texts), over 1,024 records of varied values.
// "per_record" is the time per record; "allocs" heap allocations per record.
// The file is built once under $TMPDIR/hvbench-records and kept.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dictionary/data_file.h"
#include "dictionary/dictionary_reader.h"
#include "dictionary/record_call.h"
#include "engine/record_engine.h"
#include "records/field_decoding.h"
#include "records/key_range.h"
#include "records/record_formatter.h"
#include "records/record_line.h"
#include "testing/allocation_count.h"
#include "testing/dictionary_events.h"

namespace hv {
namespace {

constexpr int kRecords = 200'000;

class SilentSpeaker : public Speaker {
 public:
  void Beep() override {}
};

struct BenchRun {
  HeadlessPresenter presenter;
  HeadlessKeySource keys;
  SystemClock clock;
  SilentSpeaker speaker;
  PosixFileSystem files;
  PosixShell shell;
  engine::RecordEngine engine;
  StandardErrorDiagnostics diagnostics;
  Platform platform{presenter, keys, clock, speaker, files, shell, engine, diagnostics, true, true};
  RunEnv env{platform};
  DataRun run{env};
  testing::DictionaryEvents events;
  bool ready = false;

  BenchRun() {
    CreateModel(run.model, 1);
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/hvbench-records/";
    ::mkdir(dir.c_str(), 0755);
    ReadOptions quiet;
    quiet.reportFailure = false;
    if (!ReadDictionary(run, events, 1, HV_SOURCE_DIR "/samples/demo/HV6CRET.FYL", "PROPERTY",
                        quiet))
      return;
    run.model.fileDefs.at(1).name = "PROPERTY.DAT ";
    const bool built = files.Exists(dir + "PROPERTY.DAT");
    OpenOptions create;
    create.createMissing = true;
    if (OpenDataFile(run, events, 1, dir, create) != 0) return;
    if (!built) Fill();
    ready = true;
  }

  void Fill() {
    uint16_t none = 0;
    std::string block = run.model.positionBlocks.at(1);
    std::string key(255, ' ');
    engine.Call(19, block, nullptr, none, key, 0);
    std::string& record = run.model.recordBuffers.at(1);
    for (int i = 0; i < kRecords; ++i) {
      record.assign(168, ' ');
      const std::string id = std::to_string(1'000'000'000 + (i * 7919) % kRecords);
      record.replace(0, id.size(), id);
      int16_t length = 168;
      RecordCall(run, 2, 1, length, key, 0);
    }
    engine.Call(20, block, nullptr, none, key, 0);
  }
};

void RecordsWalkKey0(benchmark::State& state) {
  BenchRun b;
  if (!b.ready) return state.SkipWithError("the data file could not be built");
  int64_t total = 0;
  uint64_t allocations = 0;
  for (auto _ : state) {
    RangeCursor cursor(b.run, b.events, 1);
    ReadStatus status = cursor.Start();
    int64_t n = 0;
    // The first records warm the buffers up; count from the tenth.
    uint64_t before = 0;
    while (status.ok()) {
      if (++n == 10) before = testing::AllocationCount();
      status = cursor.Next();
      if (status.rangeDone()) break;
    }
    allocations += testing::AllocationCount() - before;
    total += n;
  }
  state.SetItemsProcessed(total);
  state.counters["per_record"] = benchmark::Counter(
      static_cast<double>(total), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(total);
}
BENCHMARK(RecordsWalkKey0)->Unit(benchmark::kMillisecond);

void RecordsUnpack(benchmark::State& state) {
  BenchRun b;
  if (!b.ready) return state.SkipWithError("the data file could not be built");
  const uint64_t before = testing::AllocationCount();
  for (auto _ : state) {
    UnpackRecord(b.run, 1);
    benchmark::DoNotOptimize(b.run.model.charValues.at(1, 0).data());
  }
  state.counters["allocs"] = static_cast<double>(testing::AllocationCount() - before) /
                             static_cast<double>(state.iterations());
}
BENCHMARK(RecordsUnpack);

void RecordLineHvdetail(benchmark::State& state) {
  BenchRun b;  // for its run; the definition read here is HVDETAIL's
  ReadOptions quiet;
  quiet.reportFailure = false;
  if (!ReadDictionary(b.run, b.events, 1, HV_SOURCE_DIR "/samples/demo/HV6CRET.FYL", "HVDETAIL",
                      quiet))
    return state.SkipWithError("no HVDETAIL definition");
  RecordFormatter maker;
  maker.Compile(b.run.model, 1, '\t', false);
  // Records as the demo suite holds them, the numbers varied.
  std::vector<std::string> records;
  for (int i = 0; i < 1024; ++i) {
    std::string r(90, ' ');
    r.replace(0, 10, "INV" + std::to_string(1000000 + i));
    const int16_t line = static_cast<int16_t>(1 + i % 3);
    const int32_t usage = (i * 7919) % 40000;
    const double price = (i % 7) * 0.0011 + 0.0051;
    const int64_t amount = int64_t{usage} * 62 + i % 10000;
    const int64_t tax = i % 5 == 0 ? amount / 20 : 0;
    std::memcpy(r.data() + 10, &line, 2);
    r.replace(12, 2, "WA");
    r.replace(14, 5, "WARES");
    r.replace(20, 9, "W13370000");
    std::memcpy(r.data() + 32, &usage, 4);
    std::memcpy(r.data() + 36, &price, 8);
    std::memcpy(r.data() + 44, &amount, 8);
    std::memcpy(r.data() + 52, &tax, 8);
    r.replace(60, 11, "Water usage");
    records.push_back(r);
  }
  std::string line;
  std::vector<LineEvent> events;
  size_t i = 0;
  uint64_t before = 0;
  int64_t n = 0;
  for (auto _ : state) {
    if (++n == 2048) before = testing::AllocationCount();
    line.clear();
    events.clear();
    maker.Append(records[i++ & 1023], line, events);
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs"] = n > 2048 ? static_cast<double>(testing::AllocationCount() - before) /
                                            static_cast<double>(n - 2048)
                                      : 0;
}
BENCHMARK(RecordLineHvdetail);

}  // namespace
}  // namespace hv
