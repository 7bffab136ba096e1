// For tests only: the test binary replaces the global operator new with one
// that counts, so that a test can tell a hot path allocates nothing.
#pragma once

namespace hv::testing {

// Allocations made through operator new since the binary started.
long AllocationCount();

}  // namespace hv::testing
