// Convert#toStr in its allocation-free forms, one field's 25-character
// picture, for every numeric type: by the picture's text (compiled pictures
// found in a cache) and by a prepared picture, as the export's line builder
// calls it. The
// "allocs" counter is the heap allocations per format (0 in the steady
// state); "items_per_second" is formats per second.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "screen/number_conversion.h"
#include "screen/screen_run.h"
#include "testing/allocation_count.h"

namespace hv {
namespace {

class NoRecords : public RecordManager {
 public:
  int16_t Call(int16_t, std::string&, char*, uint16_t&, std::string&, int16_t) override {
    return 20;
  }
};

// A run without a terminal, as the export has it.
struct BenchRun {
  BenchRun()
      : platform{presenter, keys, clock, speaker, files, shell, records, diagnostics, true, false},
        env(platform),
        run(env) {}
  HeadlessPresenter presenter;
  HeadlessKeySource keys;
  SystemClock clock;
  TerminalSpeaker speaker;
  PosixFileSystem files;
  PosixShell shell;
  NoRecords records;
  StandardErrorDiagnostics diagnostics;
  Platform platform;
  RunEnv env;
  ScreenRun run;
};

std::string Padded(const char* picture) {
  std::string p = picture;
  p.resize(25, ' ');
  return p;
}

struct PictureCase {
  const char* picture;
  bool negatives;  // values of both signs (the picture has a place for them)
};
const PictureCase kPictures[] = {
    {"#,##0.00", true}, {"0000", false}, {"#0.00", false}, {"0.00;(0.00)", true}};
const char* const kTypes[] = {"N", "S", "I", "L", "$"};

// Values that fit the picture, so that no message is shown: below 100 in
// magnitude, whole for the integer types, cents for the rest.
struct Values {
  std::vector<double> n;
  std::vector<float> s;
  std::vector<int16_t> i;
  std::vector<int32_t> l;
  std::vector<int64_t> c;
};

Values MakeValues(bool negatives) {
  Values v;
  std::mt19937 random(42);
  std::uniform_int_distribution<int> cents(negatives ? -9999 : 0, 9999);
  for (int k = 0; k < 1024; ++k) {
    const int x = cents(random);
    v.n.push_back(x / 100.0);
    v.s.push_back(static_cast<float>(x / 100.0));
    v.i.push_back(static_cast<int16_t>(x / 100));
    v.l.push_back(x / 100);
    v.c.push_back(int64_t{x} * 100);
  }
  return v;
}

void BM_AppendNumToStr(benchmark::State& state) {
  const PictureCase& pc = kPictures[state.range(0)];
  const char* type = kTypes[state.range(1)];
  const std::string picture = Padded(pc.picture);
  const Values v = MakeValues(pc.negatives);
  BenchRun b;
  NumberFormatter formatter;
  std::string line;
  line.reserve(256);
  size_t k = 0;
  // One pass to let the buffers reach their size, as after the first record.
  for (; k < v.n.size(); ++k) {
    AppendNumToStr(b.run, formatter, 1, 0, type, picture, v.n[k], v.s[k], v.i[k], v.l[k], v.c[k],
                   line);
    line.clear();
  }
  const uint64_t before = testing::AllocationCount();
  for (auto _ : state) {
    k = (k + 1) & 1023;
    line.clear();
    AppendNumToStr(b.run, formatter, 1, 0, type, picture, v.n[k], v.s[k], v.i[k], v.l[k], v.c[k],
                   line);
    benchmark::DoNotOptimize(line.data());
  }
  const auto allocations = static_cast<double>(testing::AllocationCount() - before);
  state.counters["allocs"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::string(type) + " \"" + pc.picture + "\"");
}
BENCHMARK(BM_AppendNumToStr)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 3, 4}});

// The line builder's form: the field's picture prepared once, formatted by
// it record after record.
void BM_AppendNumToStrPrepared(benchmark::State& state) {
  const PictureCase& pc = kPictures[state.range(0)];
  const char* type = kTypes[state.range(1)];
  PreparedPicture picture;
  PreparePicture(Padded(pc.picture), picture);
  const Values v = MakeValues(pc.negatives);
  BenchRun b;
  std::string line;
  line.reserve(256);
  size_t k = 0;
  for (; k < v.n.size(); ++k) {
    AppendNumToStr(b.run, 1, 0, type, picture, v.n[k], v.s[k], v.i[k], v.l[k], v.c[k], line);
    line.clear();
  }
  const uint64_t before = testing::AllocationCount();
  for (auto _ : state) {
    k = (k + 1) & 1023;
    line.clear();
    AppendNumToStr(b.run, 1, 0, type, picture, v.n[k], v.s[k], v.i[k], v.l[k], v.c[k], line);
    benchmark::DoNotOptimize(line.data());
  }
  const auto allocations = static_cast<double>(testing::AllocationCount() - before);
  state.counters["allocs"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::string(type) + " \"" + pc.picture + "\"");
}
BENCHMARK(BM_AppendNumToStrPrepared)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 3, 4}});

// Doubles and singles with every digit in use (not cents), through the
// picture formatter alone: the digits of values whose shortest text is
// longer than their significant digits.
void BM_FormatNumberFullDigits(benchmark::State& state) {
  const bool single = state.range(0) == 1;
  const CompiledPicture picture = CompilePicture("#,##0.00");
  std::mt19937 random(42);
  std::uniform_real_distribution<double> real(-1e6, 1e6);
  std::vector<NumberValue> values;
  for (int k = 0; k < 1024; ++k) {
    const double x = real(random);
    values.push_back(single ? NumberValue::Single(static_cast<float>(x)) : NumberValue::Double(x));
  }
  std::string out;
  out.reserve(64);
  size_t k = 0;
  const uint64_t before = testing::AllocationCount();
  for (auto _ : state) {
    k = (k + 1) & 1023;
    out.clear();
    FormatNumberAppend(values[k], picture, out);
    benchmark::DoNotOptimize(out.data());
  }
  const auto allocations = static_cast<double>(testing::AllocationCount() - before);
  state.counters["allocs"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(single ? "S \"#,##0.00\"" : "N \"#,##0.00\"");
}
BENCHMARK(BM_FormatNumberFullDigits)->Arg(0)->Arg(1);

// Pictures that are not plain (a percent, an exponent, a text between the
// placeholders), which take the general layout of a number section.
void BM_FormatNumberLayout(benchmark::State& state) {
  static const char* const kLaidOut[] = {"0.00%", "0.000E+00", "#,##0.00\" kWh\" 0"};
  const char* text = kLaidOut[state.range(0)];
  const CompiledPicture picture = CompilePicture(text);
  std::mt19937 random(42);
  std::uniform_real_distribution<double> real(-1e4, 1e4);
  std::vector<NumberValue> values;
  for (int k = 0; k < 1024; ++k) values.push_back(NumberValue::Double(real(random)));
  std::string out;
  out.reserve(64);
  size_t k = 0;
  const uint64_t before = testing::AllocationCount();
  for (auto _ : state) {
    k = (k + 1) & 1023;
    out.clear();
    FormatNumberAppend(values[k], picture, out);
    benchmark::DoNotOptimize(out.data());
  }
  const auto allocations = static_cast<double>(testing::AllocationCount() - before);
  state.counters["allocs"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(text);
}
BENCHMARK(BM_FormatNumberLayout)->DenseRange(0, 2);

// Day counts by date pictures: a date, and a date with a twelve-hour time.
void BM_FormatDate(benchmark::State& state) {
  static const char* const kDates[] = {"mm/dd/yyyy", "dddd d mmm yy h:mm:ss AM/PM"};
  const char* text = kDates[state.range(0)];
  const CompiledPicture picture = CompilePicture(text);
  std::mt19937 random(42);
  std::uniform_real_distribution<double> day(20000, 60000);
  std::vector<NumberValue> values;
  for (int k = 0; k < 1024; ++k) values.push_back(NumberValue::Double(day(random)));
  std::string out;
  out.reserve(64);
  size_t k = 0;
  for (auto _ : state) {
    k = (k + 1) & 1023;
    out.clear();
    FormatNumberAppend(values[k], picture, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(text);
}
BENCHMARK(BM_FormatDate)->Arg(0)->Arg(1);

// The convenient form, for comparison: it returns a new string per call and
// compiles the picture every time.
void BM_ConvertNumToStrReturningText(benchmark::State& state) {
  const std::string picture = Padded("#,##0.00");
  const Values v = MakeValues(true);
  BenchRun b;
  size_t k = 0;
  const uint64_t before = testing::AllocationCount();
  for (auto _ : state) {
    k = (k + 1) & 1023;
    std::string text = ConvertNumToStr(b.run, 1, 0, "N", picture, v.n[k], 0, 0, 0, 0);
    benchmark::DoNotOptimize(text.data());
  }
  const auto allocations = static_cast<double>(testing::AllocationCount() - before);
  state.counters["allocs"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertNumToStrReturningText);

}  // namespace
}  // namespace hv
