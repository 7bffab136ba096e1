// hvtool export's work per record after the decoding: the record's line
// built from the value tables as the walk's sinks build it (txt by the
// export's own line maker, the others from every column's value), for the
// demo suite's PROPERTY definition (eleven fields of every type) with a
// typical record, by format (txt, csv, tsv, jsonl, sql) and value style.
// "allocs" is heap allocations per record once the buffers have grown.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "apps/hvtool/data/definition.h"
#include "apps/hvtool/export/output_names.h"
#include "output/field_values.h"
#include "output/record_source.h"
#include "output/sql_schema.h"
#include "output/table_format.h"
#include "testing/allocation_count.h"

namespace hv::tool {
namespace {

void ExportRecordLine(benchmark::State& state) {
  const auto format = static_cast<Format>(state.range(0));
  const bool raw = state.range(1) != 0;
  ToolRun t;
  std::string error;
  std::vector<ExportColumn> columns;
  if (!ReadDefinition(t, HV_SOURCE_DIR "/samples/demo/HV6CRET.FYL", "PROPERTY", error) ||
      !ExportColumns(t.run.model, kToolSlot, columns, error))
    return state.SkipWithError(error.c_str());
  Model& m = t.run.model;
  // A record as the demo suite holds them.
  const char* texts[] = {"P0000002  ",
                         "152.09-3-68     ",
                         "Oak Street                    ",
                         "      ",
                         "Millbrook           ",
                         "R-1 ",
                         "Gate code 4471\r\nDog in back yard                            "};
  for (int16_t s = 0; s < 7; ++s) m.charValues.at(kToolSlot, s) = texts[s];
  m.longValues.at(kToolSlot, 0) = 152;
  m.doubleValues.at(kToolSlot, 0) = 0.74;
  m.currencyValues.at(kToolSlot, 0) = 1540000000;
  m.intValues.at(kToolSlot, 0) = 1928;
  const SqlTable table = DescribeTable(m, kToolSlot, columns, "property", raw);
  FormatOptions options;
  options.format = format;
  options.style = raw ? ValueStyle::kRaw : ValueStyle::kFormatted;
  options.utf8 = DefaultUtf8(format);
  RecordSource source(m, kToolSlot, columns, options.style);
  TableFormat lines(options, source, table);
  std::string out;
  uint64_t before = 0;
  int64_t n = 0;
  for (auto _ : state) {
    if (++n == 10) before = testing::AllocationCount();
    out.clear();
    lines.AppendRecord(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs"] = n > 10 ? static_cast<double>(testing::AllocationCount() - before) /
                                          static_cast<double>(n - 10)
                                    : 0;
}
BENCHMARK(ExportRecordLine)
    ->ArgNames({"format", "raw"})
    ->Args({static_cast<int>(Format::kTxt), 0})
    ->Args({static_cast<int>(Format::kCsv), 0})
    ->Args({static_cast<int>(Format::kTsv), 0})
    ->Args({static_cast<int>(Format::kJsonl), 1})
    ->Args({static_cast<int>(Format::kSql), 1});

}  // namespace
}  // namespace hv::tool
