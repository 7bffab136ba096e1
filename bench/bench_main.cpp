// hvbench: the benchmarks of the hot paths. Not run by CTest.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
