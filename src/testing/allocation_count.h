// Counts the heap allocations made through operator new in a test or
// benchmark binary that links the counter, so that it can show a hot path
// allocates nothing.
#pragma once

#include <cstdint>

namespace hv::testing {

// Allocations through any form of operator new since the program started.
uint64_t AllocationCount();

}  // namespace hv::testing
