// Counts the heap allocations made through operator new in the benchmark
// binary, so a benchmark can show that a hot path allocates nothing.
#pragma once

#include <cstdint>

namespace hv::bench {

// Allocations through any form of operator new since the program started.
uint64_t AllocationCount();

}  // namespace hv::bench
