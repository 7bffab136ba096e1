// Genuine record-manager files of a million records of 100 bytes (key 0 a
// 10-digit account number in random order, key 1 a 4-byte amount with
// duplicates) and 4096-byte pages, in the 5.x format (Arg 1: data pages one
// after another) and the 6.x format (Arg 2: pages placed in reverse through
// 25 pairs of page allocation tables):
// - GenuineOpen: the reader's open, which checks the whole file (control
//   record, page tables, every data page and the record count);
// - GenuineOpenAndWalkKey0: the engine's open of the file, then Get First,
//   Get Next and Get Position per record to the end of key 0, as the export
//   reads a file; the first get builds key 0's order (sorted by several
//   threads, so the CPU time is the whole process's, theirs included).
//   Arg 2 is 0 for a file the reader can lease, 1 for one the benchmark
//   holds open for writing, which cannot be leased (as a file of another
//   owner or on a file system without leases): both read the mapping, the
//   second with no lease to say that another program wants to write.
// - GenuineBuildKey0: key 0's order built alone (the scan of the file and
//   the sort, by up to four threads) on a reader opened once.
// "per_record" is the wall time per record (as the engine's walk gives it),
// "rss_growth_mb" how much the resident
// memory other than the mapped file grew over the run (the key order's entries: 14 bytes a record
// for key 0). The files are built once under $TMPDIR/hvbench-genuine and kept.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/record_engine.h"
#include "genuine/genuine_file.h"
#include "genuine/key_order.h"
#include "genuine/reader.h"
#include "testing/synthetic_genuine_file.h"

namespace hv {
namespace {

constexpr size_t kRecords = 1'000'000;
constexpr uint16_t kRecordLength = 100;

// The resident memory that is not pages of mapped files: the reader maps
// the file, and its pages (the page cache, shared and dropped at will) would
// count as resident otherwise.
double ResidentMb() {
  long pages = 0, resident = 0, shared = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident >> shared;
  return static_cast<double>(resident - shared) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
         1048576.0;
}

std::string EnsureFile(genuine::Format format) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/hvbench-genuine/";
  ::mkdir(dir.c_str(), 0755);
  const std::string path =
      dir + (format == genuine::Format::kPre6 ? "MILLION5.DAT" : "MILLION6.DAT");
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return path;
  genuine::SyntheticFile spec;
  spec.format = format;
  spec.pageSize = 4096;
  spec.recordLength = kRecordLength;
  genuine::KeySegment account, amount;
  account.length = 10;
  amount.key = 1;
  amount.offset = 10;
  amount.length = 4;
  amount.flags = genuine::kKeyDuplicates | genuine::kKeyExtended;
  amount.extendedType = 1;
  spec.segments = {account, amount};
  std::vector<uint32_t> order(kRecords);
  std::iota(order.begin(), order.end(), 0u);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  genuine::WriteSyntheticFile(path, spec, kRecords, [&](size_t i, std::string& r) {
    r.assign(kRecordLength, ' ');
    const std::string number = std::to_string(1000000000u + order[i]);
    r.replace(0, 10, number);
    const auto cents = static_cast<int32_t>(order[i] % 5000) - 2500;
    std::memcpy(r.data() + 10, &cents, 4);
  });
  return path;
}

void GenuineOpen(benchmark::State& state) {
  const auto format = static_cast<genuine::Format>(state.range(0));
  const std::string path = EnsureFile(format);
  for (auto _ : state) {
    genuine::Reader reader;
    if (reader.Open(path) != 0) return state.SkipWithError(reader.message().c_str());
  }
  state.SetItemsProcessed(static_cast<int64_t>(kRecords * state.iterations()));
}

void GenuineOpenAndWalkKey0(benchmark::State& state) {
  const auto format = static_cast<genuine::Format>(state.range(0));
  const std::string path = EnsureFile(format);
  struct Writer {
    int fd;
    ~Writer() {
      if (fd >= 0) ::close(fd);
    }
  } writer{state.range(1) != 0 ? ::open(path.c_str(), O_WRONLY | O_CLOEXEC) : -1};
  if (state.range(1) != 0 && writer.fd < 0) return state.SkipWithError("cannot open for writing");
  const double before = ResidentMb();
  double grown = 0;
  int64_t total = 0;
  for (auto _ : state) {
    engine::RecordEngine engine(genuine::WithGenuineFiles());
    std::string block(128, '\0');
    std::string key = path + " " + '\0';
    std::string record(kRecordLength, ' ');
    uint16_t length = kRecordLength;
    if (engine.Call(0, block, record.data(), length, key, -2) != 0)
      return state.SkipWithError("open failed");
    key.assign(10, ' ');
    int16_t status = 0;
    size_t n = 0;
    for (int16_t op = 12; (length = kRecordLength,
                          status = engine.Call(op, block, record.data(), length, key, 0)) == 0;
         op = 6) {
      uint16_t four = 4;
      std::string position(4, '\0');
      engine.Call(22, block, position.data(), four, key, 0);
      ++n;
    }
    if (status != 9 || n != kRecords) return state.SkipWithError("the walk ended early");
    total += static_cast<int64_t>(n);
    grown = std::max(grown, ResidentMb() - before);
  }
  state.SetItemsProcessed(total);
  state.counters["per_record"] = benchmark::Counter(
      static_cast<double>(total), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["rss_growth_mb"] = grown;
}

void GenuineBuildKey0(benchmark::State& state) {
  const std::string path = EnsureFile(static_cast<genuine::Format>(state.range(0)));
  genuine::Reader reader;
  if (reader.Open(path) != 0) return state.SkipWithError(reader.message().c_str());
  const engine::FileLayout layout = genuine::EngineLayoutOf(reader.layout());
  int64_t total = 0;
  for (auto _ : state) {
    genuine::KeyOrder order;
    if (order.Build(reader, layout.keys[0]) != 0)
      return state.SkipWithError(reader.message().c_str());
    total += static_cast<int64_t>(order.size());
  }
  state.counters["per_record"] = benchmark::Counter(
      static_cast<double>(total), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(GenuineOpen)
    ->Arg(int(genuine::Format::kPre6))
    ->Arg(int(genuine::Format::kV6))
    ->UseRealTime()  // the open counts the records on several threads
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(GenuineOpenAndWalkKey0)
    ->Args({int(genuine::Format::kPre6), 0})
    ->Args({int(genuine::Format::kPre6), 1})
    ->Args({int(genuine::Format::kV6), 0})
    ->Args({int(genuine::Format::kV6), 1})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(GenuineBuildKey0)
    ->Arg(int(genuine::Format::kPre6))
    ->Arg(int(genuine::Format::kV6))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
}  // namespace hv
